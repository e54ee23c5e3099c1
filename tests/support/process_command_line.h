#pragma once

#include <QStringList>

// The arguments process `pid` runs with, the program first, as /proc tells them (Linux);
// empty when the process is gone.
QStringList processCommandLine(qint64 pid);
