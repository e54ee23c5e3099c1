#include "view/window_placement.h"

#include "global.h"
#include "model/preference_keys.h"
#include "util/startup.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

QSize loadWindowSize(QSettings &preferences)
{
    bool wOk = false, hOk = false;
    const double w = preferences.value(PreferenceKeys::windowWidth).toDouble(&wOk);
    const double h = preferences.value(PreferenceKeys::windowHeight).toDouble(&hOk);
    if (!wOk || !hOk || !preferences.contains(PreferenceKeys::windowWidth)
        || !preferences.contains(PreferenceKeys::windowHeight))
        return { 1280, 800 };
    return { int(w), int(h) };
}

void positionMainWindow(QWidget *window, QSettings &preferences)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->geometry() : QRect(0, 0, 1280, 1000);
    const QSize size = startup::mainWindowSize(available.size(), loadWindowSize(preferences));
    window->setMinimumSize(800, 600);
    // The page draws its own title bar with the window buttons.
    Qt::WindowFlags flags = window->windowFlags() | Qt::Window | Qt::FramelessWindowHint;
#ifdef Q_OS_WIN
    // A tool window has no taskbar button: client windows are reached through the main one.
    // Elsewhere the hint would make a utility window (X11) or one that hides whenever the
    // application is inactive (macOS), so client windows keep their taskbar entry there.
    if (Global::windowId != 0)
        flags |= Qt::Tool;
#endif
    window->setWindowFlags(flags);
    window->setWindowTitle(QStringLiteral("Tarnwick"));
    window->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, available));
    window->show();
    window->raise();
    window->activateWindow();
}
