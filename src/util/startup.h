#pragma once

#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

// How this process was started: the main window, or a client window with its id, the
// channel port and the launch key.
struct WindowLaunch {
    bool isClientWindow = false;
    int windowId = 0;
    int serverPort = 13542;
    QString launchKey;
};

namespace startup
{

inline const QString kClientWindowFlag = QStringLiteral("--client-window-standalone");
// The launch key travels in the environment, never on the command line, which every
// local user can read; the key's place on the command line holds this placeholder.
inline const QString kLaunchKeyVariable = QStringLiteral("TARNWICK_LAUNCH_KEY");
inline const QString kLaunchKeyPlaceholder = QStringLiteral("-");

// Reads the command line (arguments after the program name). Nothing for a client
// window's command line that is too short or holds no decimal id and port: the process
// then ends with exit code 1. A key placeholder is replaced from the environment.
std::optional<WindowLaunch> getWindowIdAndType(const QStringList &arguments, const QProcessEnvironment &environment);

// 32 letters and digits from the system's secure random source.
QString drawLaunchKey();

// The size the main window opens at: at least 1280 by 1000, else the remembered size
// within the screen.
QSize mainWindowSize(const QSize &screen, const QSize &remembered);

} // namespace startup
