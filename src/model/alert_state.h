#pragma once

#include <QString>

// The one global notice waiting to be shown; `message` may carry terminal colour escapes.
struct AlertState {
    QString message;
    bool show = false;

    friend bool operator==(const AlertState &, const AlertState &) = default;
};
