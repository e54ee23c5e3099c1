#include "util/single_instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace
{

QString portPathFor(const QString &lockPath)
{
    QString path = lockPath;
    if (path.endsWith(QLatin1String(".lock")))
        path.chop(5);
    return path + QStringLiteral(".port");
}

} // namespace

SingleInstance::SingleInstance(const QString &lockPath)
    : m_lock(std::make_unique<QLockFile>(lockPath))
    , m_portPath(portPathFor(lockPath))
{
    m_lock->setStaleLockTime(0); // only a dead owner makes a lock stale, never its age
}

SingleInstance::~SingleInstance()
{
    if (m_published)
        QFile::remove(m_portPath);
}

bool SingleInstance::isFirstInstance()
{
    return m_lock->isLocked() || m_lock->tryLock(0);
}

QString SingleInstance::defaultLockPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("tarnwick-main-window.lock"));
}

void SingleInstance::publishChannelPort(int port)
{
    if (!m_lock->isLocked())
        return;
    // "<port> <pid>": the pid ties the note to the process that holds the lock, so a note
    // left by a crashed run is never taken for the running one's.
    QSaveFile file(m_portPath);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(QByteArray::number(port) + ' ' + QByteArray::number(QCoreApplication::applicationPid()) + '\n');
    m_published = file.commit();
}

std::optional<int> SingleInstance::channelPortOfFirstInstance() const
{
    qint64 holder = 0;
    QString host;
    QString application;
    if (!m_lock->getLockInfo(&holder, &host, &application) || holder <= 0)
        return std::nullopt;
    QFile file(m_portPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> parts = file.readLine(64).trimmed().split(' ');
    if (parts.size() != 2)
        return std::nullopt;
    bool portOk = false;
    bool pidOk = false;
    const int port = parts[0].toInt(&portOk);
    const qint64 pid = parts[1].toLongLong(&pidOk);
    if (!portOk || !pidOk || pid != holder || port <= 0 || port > 65535)
        return std::nullopt;
    return port;
}
