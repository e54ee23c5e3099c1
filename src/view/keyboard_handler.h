#pragma once

#include <QObject>

#include <functional>

class QKeyEvent;

// The window's key handler: keeps the held Ctrl state and turns Ctrl with C,
// X or V into clipboard requests for the explorer view under the pointer, Escape into an
// empty explorer clipboard and Ctrl+W into closing the window. It never consumes an
// event: every key also goes on to the focused control.
class KeyboardHandler : public QObject
{
    Q_OBJECT
public:
    // `closeWindow` hides the main window to the tray or ends a client window.
    explicit KeyboardHandler(std::function<void()> closeWindow, QObject *parent = nullptr);

    // Installs the handler as an application-wide event filter.
    void install();
    void uninstall();

    // Always false: the event goes on.
    bool onKeyEvent(QKeyEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void releaseModifiers();

    std::function<void()> m_closeWindow;
};
