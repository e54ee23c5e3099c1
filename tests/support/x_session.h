#pragma once

#include <QPoint>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

// An X server of the test's own (Xvfb on a display number it picks itself, so that tests
// running side by side never meet) with a window manager (openbox), and pointer and key
// input that goes through the server (XTest). A gesture made this way reaches the
// application as a user's does: a drag runs through the platform's drag protocol (XDND),
// windows are placed, decorated and focused by the window manager. Both die with the test
// process, also when it crashes.
//
// The test process itself uses the server: XSession::forProcess() starts it before the
// application object exists (TARNWICK_X11_TEST_MAIN does that) and points DISPLAY and the
// xcb platform at it. Where no X server can start, the process stays on the offscreen
// platform and reason() tells why, for the test to skip with.
class XSession
{
public:
    XSession() = default;
    ~XSession();
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    // The session of this process, started on first use. Call it before the application
    // object is made.
    static XSession &forProcess();

    // Starts Xvfb and openbox; false with reason() when either does not come up.
    bool start();
    void stop();
    bool isRunning() const;
    QString reason() const { return m_reason; }
    // ":N", for DISPLAY.
    QString display() const { return m_display; }
    QProcessEnvironment environment() const;

    // Input through the server; positions are global (screen) coordinates. Each call
    // returns once the server has the event; the application sees it after that.
    void movePointer(QPoint global);
    void pressButton(Qt::MouseButton button = Qt::LeftButton);
    void releaseButton(Qt::MouseButton button = Qt::LeftButton);
    void pressKey(quint32 keysym);
    void releaseKey(quint32 keysym);
    static constexpr quint32 controlKey = 0xffe3; // XK_Control_L
    static constexpr quint32 escapeKey = 0xff1b; // XK_Escape

    // The pointer moves from `from` to `to` in `steps` small moves with a short pause
    // between them, as a hand does; the event loop runs meanwhile (a drag's own loop too).
    QCoro::Task<> glide(QPoint from, QPoint to, int steps = 24);

    // Waits, with the event loop running, until `condition` holds; false after `timeout`.
    // Usable inside a drag, whose own event loop then runs the wait.
    static QCoro::Task<bool> until(
        std::function<bool()> condition, std::chrono::milliseconds timeout = std::chrono::seconds(15));

private:
    bool startServer();
    bool startWindowManager();
    bool windowManagerRunning() const;
    void flush();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_server;
    std::unique_ptr<QProcess> m_windowManager;
    void *m_connection = nullptr; // Display *, of the input calls
    QString m_display;
    QString m_reason;
};

// main() of a test that runs on its own X server: starts the session, then runs the test
// object on it (or offscreen when it cannot start; the test then skips with the reason).
#define TARNWICK_X11_TEST_MAIN(TestObject)                                                                             \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        XSession::forProcess();                                                                                        \
        QApplication app(argc, argv);                                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject test;                                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
