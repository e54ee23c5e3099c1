#pragma once

#include <QObject>

// Keeps the mouse wheel from changing a setting by accident: a drop-down, spin box or slider
// takes the wheel only once the user clicked or tabbed into it. Otherwise the wheel scrolls
// the page the control sits on (or does nothing where there is none), and it never gives the
// control the focus.
class WheelGuard : public QObject
{
    Q_OBJECT
public:
    // Watches every widget of the application from now on; calling it again does nothing.
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
