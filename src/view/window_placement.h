#pragma once

#include <QSettings>
#include <QSize>

class QWidget;

// Opens the window, frameless, at its remembered size within the primary screen (at least 1280 by
// 1000), centred, with a minimum of 800 by 600, then shows and focuses it.
void positionMainWindow(QWidget *window, QSettings &preferences);

// "window_width" and "window_height"; 1280 by 800 when either is missing.
QSize loadWindowSize(QSettings &preferences);
