#include "view/window_placement.h"

#include "util/startup.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

void positionMainWindow(QWidget *window, QSettings &preferences)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->geometry() : QRect(0, 0, 1280, 1000);
    const QSize size = startup::mainWindowSize(available.size(), startup::loadWindowSize(preferences));
    window->setMinimumSize(800, 600);
    window->setWindowTitle(QStringLiteral("Tarnwick"));
    window->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, available));
    window->show();
    window->raise();
    window->activateWindow();
}
