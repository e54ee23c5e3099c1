#include "tarnwick.h"

#include <QCloseEvent>
#include <QIcon>

TarnwickWindow::TarnwickWindow(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Tarnwick"));
    setWindowIcon(QIcon(QStringLiteral(":/assets/images/app_icon.svg")));
    resize(1280, 800);
}

void TarnwickWindow::closeEvent(QCloseEvent *event)
{
    if (!m_closeHandler) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    m_closeHandler();
}
