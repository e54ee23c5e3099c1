#pragma once

#include <QString>

class CommServer;
class CommClient;

// The values that make one window process what it is: set by the start-up from its command
// line and its channel, read by the window's shell. The core library never reads them.
struct Global {
    static constexpr int kDefaultServerPort = 13542;

    // 0 in the main window; a client window's id from its command line.
    static inline int windowId = 0;
    // The channel port: in the main window the one its server bound.
    static inline int serverPort = kDefaultServerPort;
    // The run's launch key. Never logged.
    static inline QString commClientAuthKey;
    static inline QString appVersion = QStringLiteral("0.0.0");
    // The main window's channel server, a client window's channel client; null elsewhere.
    static inline CommServer *commServer = nullptr;
    static inline CommClient *commClient = nullptr;
};
