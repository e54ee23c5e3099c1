#pragma once

#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QWidget;

// A private X desktop for tests of real gestures: Xvfb on a display number of its own
// choosing, openbox as its window manager (config, cache and home in a temp dir), and
// input through the XTest extension by xdotool, so that a click, a right click, a drag
// or Ctrl+C reaches the application the way a user's does: through the X server, with
// the pointer really moving and popups really grabbing it.
//
// The desktop must run before the QApplication exists, so that Qt's xcb platform connects
// to it: write the test's main with TARNWICK_X_DESKTOP_TEST_MAIN in place of QTEST_MAIN.
// Both programs end with the test process, also when it crashes.
class XDesktop
{
public:
    XDesktop() = default;
    ~XDesktop();
    XDesktop(const XDesktop &) = delete;
    XDesktop &operator=(const XDesktop &) = delete;

    // Starts Xvfb (one 1600 x 1000 screen) and openbox, and waits until both are ready.
    // Returns false and fills error() when either fails.
    bool start();
    void stop();
    QString error() const { return m_error; }
    // ":N", for DISPLAY.
    QString display() const { return m_display; }

    // The desktop the test's main started; null outside such a test.
    static XDesktop *current();

    // Input in global screen coordinates. Each call returns once xdotool has sent it and
    // the application has had a moment to take the events in.
    bool moveTo(QPoint global);
    // `button`: 1 left, 2 middle, 3 right.
    bool click(QPoint global, int button = 1);
    bool press(QPoint global, int button = 1);
    bool release(QPoint global, int button = 1);
    // A drag with the left button from `from` to `to`, moved in steps.
    bool drag(QPoint from, QPoint to, int steps = 12);
    // Keys as xdotool names them: "ctrl+c", "Escape", "Return".
    bool key(const QString &keys);
    bool keyDown(const QString &keys);
    bool keyUp(const QString &keys);

    // The centre of `widget`'s rectangle `local` (the whole widget when null) on the screen.
    static QPoint centreOf(const QWidget *widget, QRect local = QRect());

private:
    // Runs xdotool with `args` and waits for it.
    bool xdotool(const QStringList &args);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_server;
    std::unique_ptr<QProcess> m_windowManager;
    QString m_display;
    QString m_error;
};

// Starts the X desktop, points Qt's xcb platform at it and runs the test object. The
// suite's offscreen platform setting is overridden for this program only. Where no X
// desktop can start, the program says why and ends with kSkippedExitCode, which CTest
// counts as a skip for tests written with TARNWICK_X_DESKTOP_TEST_MAIN.
int runOnXDesktop(int argc, char **argv, QObject *(*makeTest)());
inline constexpr int kSkippedExitCode = 77;

#define TARNWICK_X_DESKTOP_TEST_MAIN(TestObject)                                                                       \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        return runOnXDesktop(argc, argv, [] { return static_cast<QObject *>(new TestObject); });                       \
    }
