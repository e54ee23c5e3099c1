#pragma once

#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <functional>

// Asks the platform to open an address (a web page, a mail link). Fails with
// std::runtime_error("Could not launch <address>") when the platform refuses or the address
// is empty; nothing is shown to the user, so callers hand the task to fireAndForget.
QCoro::Task<> launchURL(QString address);

// Tests replace the platform's launcher; an empty function restores it.
void setUrlLauncherForTesting(std::function<bool(const QUrl &)> launcher);
