/*
 * Injects pointer and key events into an X server over a connection that the constructor opens and
 * the destructor closes. The press and release calls go through sendButton() and sendKey(), which,
 * like movePointer(), do nothing while m_connection is null: when the display cannot be opened,
 * when it has no XTest, or when TARNWICK_HAVE_XTEST is not defined. glide() and until() are
 * coroutines that sleep on timers, so they advance while an event loop runs.
 */
#include "support/x_input.h"

#include <QDeadlineTimer>

#include <QCoroTimer>

#ifdef TARNWICK_HAVE_XTEST
// Last: the X headers define words (None, Bool, Status, ...) that Qt's headers use.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#endif

XInput::XInput(const QString &display)
{
#ifdef TARNWICK_HAVE_XTEST
    Display *connection = XOpenDisplay(display.toLocal8Bit().constData());
    int event = 0, error = 0, major = 0, minor = 0;
    if (connection && !XTestQueryExtension(connection, &event, &error, &major, &minor)) {
        XCloseDisplay(connection);
        connection = nullptr;
    }
    m_connection = connection;
#else
    Q_UNUSED(display);
#endif
}

XInput::~XInput()
{
#ifdef TARNWICK_HAVE_XTEST
    if (m_connection)
        XCloseDisplay(static_cast<Display *>(m_connection));
#endif
}

void XInput::movePointer(QPoint global)
{
#ifdef TARNWICK_HAVE_XTEST
    if (auto *connection = static_cast<Display *>(m_connection)) {
        XTestFakeMotionEvent(connection, DefaultScreen(connection), global.x(), global.y(), CurrentTime);
        // The round trip means the server has processed the request before this returns; False
        // keeps events already queued on the connection.
        XSync(connection, False);
    }
#else
    Q_UNUSED(global);
#endif
}

void XInput::sendButton(Qt::MouseButton button, bool pressed)
{
#ifdef TARNWICK_HAVE_XTEST
    if (auto *connection = static_cast<Display *>(m_connection)) {
        const unsigned int number = button == Qt::MiddleButton ? 2 : button == Qt::RightButton ? 3 : 1;
        XTestFakeButtonEvent(connection, number, pressed ? True : False, CurrentTime);
        XSync(connection, False);
    }
#else
    Q_UNUSED(button);
    Q_UNUSED(pressed);
#endif
}

void XInput::sendKey(quint32 keysym, bool pressed)
{
#ifdef TARNWICK_HAVE_XTEST
    if (auto *connection = static_cast<Display *>(m_connection)) {
        XTestFakeKeyEvent(connection, XKeysymToKeycode(connection, keysym), pressed ? True : False, CurrentTime);
        XSync(connection, False);
    }
#else
    Q_UNUSED(keysym);
    Q_UNUSED(pressed);
#endif
}

void XInput::pressButton(Qt::MouseButton button)
{
    sendButton(button, true);
}

void XInput::releaseButton(Qt::MouseButton button)
{
    sendButton(button, false);
}

void XInput::pressKey(quint32 keysym)
{
    sendKey(keysym, true);
}

void XInput::releaseKey(quint32 keysym)
{
    sendKey(keysym, false);
}

QCoro::Task<> XInput::glide(QPoint from, QPoint to, int steps)
{
    // A count of 0 or less becomes 1, so the division below is never by zero and the last move
    // lands exactly on `to`.
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        movePointer(from + (to - from) * i / steps);
        co_await QCoro::sleepFor(std::chrono::milliseconds(8));
    }
}

QCoro::Task<bool> XInput::until(std::function<bool()> condition, std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout);
    // The condition is tested before the deadline, so one that comes true during the last sleep
    // still gives true.
    while (!condition()) {
        if (deadline.hasExpired())
            co_return false;
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    }
    co_return true;
}
