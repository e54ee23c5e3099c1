#pragma once

#include "model/operation_status.h"

#include <QDateTime>
#include <QString>

// One row of the user-facing job-state log; immutable once made.
struct JobStateLogItem {
    QDateTime timestamp; // local time the row was added
    QString eventType; // "INFO" or "ERROR"
    QString jobType;
    OperationStatus operationStatus = OperationStatus::success;
    QString details;
};
