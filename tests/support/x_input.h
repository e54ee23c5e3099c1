#pragma once

#include <QPoint>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <functional>

// Pointer and key input sent straight to the X server's XTest extension from the test
// process (on XDesktop's display), for gestures that must be checked half-way: each call
// returns as soon as the server has the event, without running the event loop. A gesture
// written as a coroutine with glide() and until() thus goes on inside a drag's own event
// loop, where XDesktop's calls, which run the event loop until xdotool is done, would sit
// under the drag that their own events started and never see it end.
class XInput
{
public:
    // Connects to `display` (":N"); isOpen() tells whether it could.
    explicit XInput(const QString &display);
    ~XInput();
    XInput(const XInput &) = delete;
    XInput &operator=(const XInput &) = delete;

    bool isOpen() const { return m_connection != nullptr; }

    // Positions are global (screen) coordinates.
    void movePointer(QPoint global);
    void pressButton(Qt::MouseButton button = Qt::LeftButton);
    void releaseButton(Qt::MouseButton button = Qt::LeftButton);
    void pressKey(quint32 keysym);
    void releaseKey(quint32 keysym);
    static constexpr quint32 controlKey = 0xffe3; // XK_Control_L
    static constexpr quint32 escapeKey = 0xff1b; // XK_Escape

    // The pointer moves from `from` to `to` in `steps` small moves, a few milliseconds
    // apart, as a hand does; the event loop runs in between.
    QCoro::Task<> glide(QPoint from, QPoint to, int steps = 24);

    // Waits, with the event loop running, until `condition` holds; false after `timeout`.
    static QCoro::Task<bool> until(
        std::function<bool()> condition, std::chrono::milliseconds timeout = std::chrono::seconds(15));

private:
    void sendButton(Qt::MouseButton button, bool pressed);
    void sendKey(quint32 keysym, bool pressed);

    void *m_connection = nullptr; // Display *
};
