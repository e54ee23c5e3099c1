#pragma once

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

// The main window's start: settles the runs an earlier process left "running"
// (settleInterruptedRuns) and, when the job database cannot be read or written, tells the
// user over the window of `context` with the file's path and the database's reason.
QCoro::Task<> settleInterruptedRunsAndTell(QPointer<QWidget> context);
