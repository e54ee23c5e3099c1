/*
 * Decides by a lock file which process owns the main window, and keeps a note beside the lock with
 * that process's channel port. isFirstInstance() tries the home lock, then the fallback if the
 * home lock failed for a reason other than being taken. Publishing and the clean-up on destruction
 * both work on the lock that m_held points at, so isFirstInstance() must succeed before
 * publishChannelPort() has any effect. A later start reads the note through
 * channelPortOfFirstInstance().
 */
#include "util/single_instance.h"

#include "util/app_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace
{

QString portPathFor(const QString &lockPath)
{
    QString path = lockPath;
    // "x.lock" gives "x.port"; a path without that ending just gets ".port" added.
    if (path.endsWith(QLatin1String(".lock")))
        path.chop(5);
    return path + QStringLiteral(".port");
}

const QString kLockName = QStringLiteral("tarnwick-main-window.lock");

} // namespace

SingleInstance::Lock SingleInstance::makeLock(const QString &path)
{
    Lock lock { std::make_unique<QLockFile>(path), portPathFor(path) };
    lock.file->setStaleLockTime(0); // only a dead owner makes a lock stale, never its age
    return lock;
}

SingleInstance::SingleInstance(const QString &lockPath, const QString &fallbackLockPath)
    : m_home(makeLock(lockPath))
    , m_fallback(makeLock(fallbackLockPath))
{
}

SingleInstance::~SingleInstance()
{
    // Only the instance that wrote a note removes it, so a second start leaves the running one's
    // note alone. The lock is released after this body, when the members are destroyed, so no new
    // holder's note can be hit.
    if (m_published && m_held)
        QFile::remove(m_held->portPath);
}

bool SingleInstance::isFirstInstance()
{
    if (m_held)
        return true;
    // QLockFile creates no folders: without this, a missing folder would make the home lock fail
    // and send us to the fallback.
    QDir().mkpath(QFileInfo(m_home.file->fileName()).absolutePath());
    if (m_home.file->tryLock(0)) {
        m_held = &m_home;
        return true;
    }
    // LockFailedError means another process holds the lock. Going on to the fallback here would
    // let a second main window start for the same HOME.
    if (m_home.file->error() == QLockFile::LockFailedError)
        return false;
    // HOME's folder takes no lock: one main window per login is the most that can be kept.
    appLogWarning(QStringLiteral("No lock could be made at %1; the runtime folder's lock is used instead")
                      .arg(m_home.file->fileName()));
    if (m_fallback.file->tryLock(0)) {
        m_held = &m_fallback;
        return true;
    }
    return false;
}

QString SingleInstance::defaultLockPath()
{
    // The folder of the preference file (model/preferences.cpp).
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(config).filePath(QStringLiteral("Tarnwick/") + kLockName);
}

QString SingleInstance::runtimeLockPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(kLockName);
}

QString SingleInstance::portFilePath() const
{
    return m_held ? m_held->portPath : m_home.portPath;
}

void SingleInstance::publishChannelPort(int port)
{
    if (!m_held)
        return;
    // "<port> <pid>": the pid ties the note to the process that holds the lock, so a note
    // left by a crashed run is never taken for the running one's.
    QSaveFile file(m_held->portPath);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(QByteArray::number(port) + ' ' + QByteArray::number(QCoreApplication::applicationPid()) + '\n');
    // QSaveFile puts the note in place only on commit(), so a reader finds no half-written one.
    m_published = file.commit();
}

std::optional<int> SingleInstance::publishedPort(const Lock &lock)
{
    qint64 holder = 0;
    QString host;
    QString application;
    if (!lock.file->getLockInfo(&holder, &host, &application) || holder <= 0)
        return std::nullopt;
    QFile file(lock.portPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> parts = file.readLine(64).trimmed().split(' ');
    if (parts.size() != 2)
        return std::nullopt;
    bool portOk = false;
    bool pidOk = false;
    const int port = parts[0].toInt(&portOk);
    const qint64 pid = parts[1].toLongLong(&pidOk);
    // With the lock held by process 4711, "13542 4711" gives 13542, while "13542 4700" is an
    // earlier run's note and gives nothing.
    if (!portOk || !pidOk || pid != holder || port <= 0 || port > 65535)
        return std::nullopt;
    return port;
}

std::optional<int> SingleInstance::channelPortOfFirstInstance() const
{
    if (std::optional<int> port = publishedPort(m_home))
        return port;
    return publishedPort(m_fallback);
}
