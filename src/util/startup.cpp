/*
 * Reads from the command line which kind of window to open, draws launch keys and bounds the main
 * window's size.
 */
#include "util/startup.h"

#include <QRandomGenerator>

namespace startup
{

std::optional<WindowLaunch> getWindowIdAndType(const QStringList &arguments, const QProcessEnvironment &environment)
{
    WindowLaunch launch;
    // value(0) is an empty string for an empty list, so a start without arguments is a main window
    // too.
    if (arguments.value(0) != kClientWindowFlag) {
        launch.launchKey = drawLaunchKey();
        return launch;
    }
    // Flag, id, port, key: "--client-window-standalone 3 13542 -" is window 3 on port 13542 with
    // its key from the environment.
    if (arguments.size() < 4)
        return std::nullopt;
    bool idOk = false, portOk = false;
    launch.isClientWindow = true;
    launch.windowId = arguments[1].toInt(&idOk);
    launch.serverPort = arguments[2].toInt(&portOk);
    if (!idOk || !portOk || launch.serverPort <= 0 || launch.serverPort > 65535)
        return std::nullopt;
    launch.launchKey = arguments[3] == kLaunchKeyPlaceholder ? environment.value(kLaunchKeyVariable) : arguments[3];
    return launch;
}

QString drawLaunchKey()
{
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString key;
    for (int i = 0; i < 32; ++i)
        key += alphabet.at(int(QRandomGenerator::system()->bounded(quint32(alphabet.size()))));
    return key;
}

QSize mainWindowSize(const QSize &screen, const QSize &remembered)
{
    // The minimum is applied last and wins over the screen: 1600 by 900 remembered on a 1920 by
    // 1080 screen gives 1600 by 1000.
    return { qMax(1280, qMin(remembered.width(), screen.width())),
        qMax(1000, qMin(remembered.height(), screen.height())) };
}

} // namespace startup
