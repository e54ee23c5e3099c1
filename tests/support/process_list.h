#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The running processes of this machine (Linux: /proc) whose command line holds every one
// of `words`: a test finds the processes an engine started by the paths they work on.
QList<qint64> processesWith(const QStringList &words);
