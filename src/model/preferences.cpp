#include "model/preferences.h"

#include "util/app_log.h"

#include <QDateTime>
#include <QFile>
#include <QStandardPaths>

#include <memory>

static std::unique_ptr<QSettings> &store()
{
    static std::unique_ptr<QSettings> settings;
    return settings;
}

QString keepUnreadablePreferenceFile(const QString &path, const QDateTime &now)
{
    const QString stem = path + QStringLiteral(".unreadable-") + now.toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    QString kept = stem;
    for (int n = 2; QFile::exists(kept); ++n)
        kept = stem + QStringLiteral("-%1").arg(n);
    if (!QFile::copy(path, kept)) {
        appLogError(
            QStringLiteral("The preference file %1 could not be read, and no copy of it could be kept").arg(path));
        return {};
    }
    appLogWarning(
        QStringLiteral("The preference file %1 could not be read; it is kept as %2, and what could be read is used")
            .arg(path, kept));
    return kept;
}

// QSettings writes back only what it could parse: a file it cannot read would lose every
// key past the fault at the first write. A copy of it is kept first, byte for byte.
static std::unique_ptr<QSettings> openStore(const QString &path)
{
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    // The file is parsed on the first read, and only then is its status known.
    settings->allKeys();
    if (settings->status() == QSettings::FormatError)
        keepUnreadablePreferenceFile(path, QDateTime::currentDateTime());
    return settings;
}

QSettings &preferences()
{
    if (!store()) {
        // IniFormat alone would name the file Tarnwick.ini; the store is Tarnwick.conf.
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        store() = openStore(folder + QStringLiteral("/Tarnwick/Tarnwick.conf"));
    }
    return *store();
}

void setPreferencesFile(const QString &path)
{
    if (store())
        store()->sync();
    store() = openStore(path);
}
