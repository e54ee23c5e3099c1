/*
 * Reads a process's arguments from /proc, where a NUL byte ends each one; empty arguments are left
 * out.
 */
#include "support/process_command_line.h"

#include <QFile>

QStringList processCommandLine(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    f.open(QIODevice::ReadOnly);
    QStringList out;
    for (const QByteArray &part : f.readAll().split('\0'))
        if (!part.isEmpty())
            out.append(QString::fromUtf8(part));
    return out;
}
