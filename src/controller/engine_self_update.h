#pragma once

#include <QString>

#include <QCoroTask>

// Runs `executable selfupdate` and waits: elevated on Windows (the engine replaces itself
// beside the application), with the user's rights elsewhere. 0 when it ended with exit
// code 0, else -2. The engine manager stops its engine first and starts it again after.
QCoro::Task<int> runEngineSelfUpdate(QString executable);
