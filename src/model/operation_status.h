#pragma once

#include <QString>

// Outcome of one logged engine request.
enum class OperationStatus {
    success, // the engine answered with status 200
    failed, // the engine answered with another status
    exception, // the request raised an error, a time-out included
};

// "OperationStatus." followed by the value's name.
QString toText(OperationStatus status);
