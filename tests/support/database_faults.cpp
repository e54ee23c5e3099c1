/*
 * Brings about storage faults for database tests: a file that refuses writes, a disk that runs
 * full and a file with damaged pages. ReadOnlyFile and SmallDisk set their fault up in the
 * constructor, keep a failure as text and undo the fault in the destructor. They run system tools
 * through one helper, whose empty result means success.
 */
#include "support/database_faults.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <unistd.h>

namespace databaseFaults
{

namespace
{

// Runs a program; its error output or exit code when it fails, else empty.
QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(5000))
        return program + QStringLiteral(" did not start: ") + process.errorString();
    process.waitForFinished(15000);
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return {};
    const QString output = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return program + QStringLiteral(" failed: ")
        + (output.isEmpty() ? QStringLiteral("exit code %1").arg(process.exitCode()) : output);
}

} // namespace

ReadOnlyFile::ReadOnlyFile(const QString &path)
    : m_path(path)
{
    // Permission bits do not stop root from writing, so root sets the immutable attribute instead.
    if (::geteuid() == 0) {
        m_error = runTool(QStringLiteral("chattr"), { QStringLiteral("+i"), path });
        // Remembered because the destructor has to undo the same measure that was taken here.
        m_immutable = m_error.isEmpty();
        return;
    }
    if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther))
        m_error = QStringLiteral("the permissions of %1 cannot be changed").arg(path);
}

ReadOnlyFile::~ReadOnlyFile()
{
    if (m_immutable)
        runTool(QStringLiteral("chattr"), { QStringLiteral("-i"), m_path });
    else
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

SmallDisk::SmallDisk(const QString &folder, qint64 bytes)
    : m_folder(folder)
{
    QDir().mkpath(folder);
    m_error = runTool(QStringLiteral("mount"),
        { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), QStringLiteral("size=%1").arg(bytes),
            QStringLiteral("tmpfs"), folder });
    m_mounted = m_error.isEmpty();
}

SmallDisk::~SmallDisk()
{
    // The lazy option detaches the mount even while files on it are still open.
    if (m_mounted)
        runTool(QStringLiteral("umount"), { QStringLiteral("-l"), m_folder });
}

bool SmallDisk::fill()
{
    // Appending lets a repeated call continue the filler instead of emptying it, which would free
    // the space again.
    QFile filler(QDir(m_folder).filePath(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray block(512, 'f');
    // Stops after 2^20 blocks of 512 bytes, 512 MiB; a disk that took them all is not full, hence
    // false.
    for (int i = 0; i < 1 << 20; ++i) {
        // Without the flush a block could sit in QFile's buffer and the lack of space go
        // unnoticed. A refused block is the success here.
        if (filler.write(block) != block.size() || !filler.flush())
            return true;
    }
    return false;
}

bool overwritePagesAfterTheFirst(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    // The page size stands in the header, big-endian at offset 16 (1 means 65536).
    const QByteArray header = file.read(100);
    if (header.size() < 100)
        return false;
    // Bytes 0x10 and 0x00 give 4096. 65536 does not fit into two bytes, hence the special value.
    qint64 pageSize = (quint8(header.at(16)) << 8) | quint8(header.at(17));
    if (pageSize == 1)
        pageSize = 65536;
    if (file.size() <= pageSize)
        return false;
    // The first page, with the header, stays as it was, and the file keeps its size: of three
    // 4096-byte pages the last 8192 bytes are overwritten.
    file.seek(pageSize);
    return file.write(QByteArray(file.size() - pageSize, char(0x5a))) == file.size() - pageSize;
}

} // namespace databaseFaults
