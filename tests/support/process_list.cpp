/*
 * Walks the numbered folders of /proc and keeps the running processes whose command line contains
 * all the words.
 */
#include "support/process_list.h"

#include "controller/engine_process.h"

#include <QDir>
#include <QFile>

#include <algorithm>

QList<qint64> processesWith(const QStringList &words)
{
    QList<qint64> out;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || !engineProcess::isRunning(pid))
            continue;
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(entry));
        // A process can end between the listing and this open.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // With spaces for the NULs, a word may span two arguments. Words match as substrings, and
        // an empty list matches every process that gets here.
        const QString line = QString::fromUtf8(file.readAll().replace('\0', ' '));
        if (std::all_of(words.cbegin(), words.cend(), [&line](const QString &word) { return line.contains(word); }))
            out.append(pid);
    }
    return out;
}
