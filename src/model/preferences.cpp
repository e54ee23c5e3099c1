#include "model/preferences.h"

#include <memory>

static std::unique_ptr<QSettings> &store()
{
    static std::unique_ptr<QSettings> settings;
    return settings;
}

QSettings &preferences()
{
    if (!store())
        store() = std::make_unique<QSettings>(
            QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tarnwick"), QStringLiteral("Tarnwick"));
    return *store();
}

void setPreferencesFile(const QString &path)
{
    if (store())
        store()->sync();
    store() = std::make_unique<QSettings>(path, QSettings::IniFormat);
}
