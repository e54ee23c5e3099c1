#pragma once

#include <QString>

// A user name and password of an engine's remote control.
struct RcCredential {
    QString user;
    QString password;
};
