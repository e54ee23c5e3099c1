#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

// What the Help entries and the about boxes' links do: each tells the user in a message box
// over `context`'s window when it cannot do its work, beside the log line that says why.

// Opens a web page or a mail link in the user's browser or mail program. An empty address
// means the build names none.
void openAddress(QWidget *context, const QString &address);

// Reads the update feed now and says what it found: a newer release, none, or why it could
// not check. A window that set no feed (only the main window schedules checks) uses the
// build's feed.
QCoro::Task<> checkForUpdatesAndTell(QPointer<QWidget> context);
