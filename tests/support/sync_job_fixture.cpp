/*
 * Builds sync jobs between two local folders and creates and lists the files they work on, so that
 * a test can compare folders before and after a run.
 */
#include "support/sync_job_fixture.h"

#include "model/sync_job_config.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace syncFixture
{

Job localJob(const QString &title, const QString &src, const QString &dst, const SyncOptions &options, qint64 type)
{
    Job job;
    job.title = title;
    job.type = type;
    job.srcRemote = QStringLiteral("/");
    job.srcPath = src;
    job.dstRemote = QStringLiteral("/");
    job.dstPath = dst;
    job.configJson
        = SyncJobConfig { .syncDirection = type == Job::kBidirectionalSync ? 1 : 0, .options = options }.toConfigJson();
    job.isChildJob = QStringLiteral("false");
    return job;
}

void writeFile(const QString &path, qint64 size, const QDateTime &modified)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // Large files are written in pieces of at most 64 KiB: 100000 bytes go out as 65536 and 34464.
    // Size 0 skips the loop and leaves an empty file.
    QByteArray chunk(qsizetype(std::min<qint64>(size, 1 << 16)), 'x');
    for (qint64 left = size; left > 0; left -= chunk.size())
        file.write(chunk.constData(), std::min<qint64>(left, chunk.size()));
    // Written out first, or the close would stamp the file anew.
    file.flush();
    if (modified.isValid())
        file.setFileTime(modified, QFileDevice::FileModificationTime);
}

QStringList filesUnder(const QString &dir, bool withFolders)
{
    QStringList out;
    const QDir root(dir);
    // Hidden entries are included, so dot files left behind by a sync show up too.
    QDirIterator it(dir, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isDir()) {
            if (withFolders)
                out.append(root.relativeFilePath(path) + QLatin1Char('/'));
        } else {
            out.append(root.relativeFilePath(path));
        }
    }
    // QDirIterator promises no order; sorting makes two listings comparable.
    out.sort();
    return out;
}

} // namespace syncFixture
