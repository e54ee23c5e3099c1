#pragma once

#include <QHash>
#include <QString>

#include <QCoroTask>

// The engine calls that look at one object or the files below a folder, and the one that
// removes a single file while the caller waits: what the end of a failed transfer needs to
// tell an incomplete file from a complete one.
namespace API
{

// One entry as "operations/stat" gives it.
struct ObjectStat {
    bool answered = false; // false: the request failed (see error); nothing is known
    bool exists = false;
    bool isDir = false;
    qint64 size = -1; // -1 for a folder, or where the storage does not tell
    QString modTime; // RFC 3339, as the engine wrote it
    QString error;
};
QCoro::Task<ObjectStat> statObject(QString fs, QString remote);

// The files below a folder, at every depth ("operations/list" with recurse and filesOnly),
// by their paths relative to the folder.
struct FilesBelow {
    bool answered = false; // false: the listing failed (see error); nothing is known
    bool folderFound = false; // answered, and the folder is there
    QHash<QString, qint64> sizes;
    QHash<QString, QString> modTimes;
    QString error;
};
QCoro::Task<FilesBelow> listFilesBelow(QString fs, QString remote);

// "operations/deletefile" of one file, answered when it is done: empty on success, else
// the engine's or the transport's reason. Writes no job-state row.
QCoro::Task<QString> deleteFileNow(QString fs, QString remote);

} // namespace API
