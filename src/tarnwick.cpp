#include "tarnwick.h"

TarnwickWindow::TarnwickWindow(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Tarnwick"));
    resize(1280, 800);
}
