#include "model/preferences.h"

#include <QStandardPaths>

#include <memory>

static std::unique_ptr<QSettings> &store()
{
    static std::unique_ptr<QSettings> settings;
    return settings;
}

QSettings &preferences()
{
    if (!store()) {
        // IniFormat alone would name the file Tarnwick.ini; the store is Tarnwick.conf.
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        store() = std::make_unique<QSettings>(folder + QStringLiteral("/Tarnwick/Tarnwick.conf"), QSettings::IniFormat);
    }
    return *store();
}

void setPreferencesFile(const QString &path)
{
    if (store())
        store()->sync();
    store() = std::make_unique<QSettings>(path, QSettings::IniFormat);
}
