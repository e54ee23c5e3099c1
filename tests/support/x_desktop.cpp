/*
 * Runs a test object inside a private X server. runOnXDesktop() starts the server and then the
 * window manager, publishes the desktop through a file-local pointer, and only then builds the
 * application and executes the test. Gestures end in one xdotool helper, which runs a child
 * process against the stored display name while the application's own events are pumped, so
 * start() must have succeeded before a gesture is sent. Failures come back as false, and start()
 * also leaves a text for error().
 */
#include "support/x_desktop.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <csignal>
#include <memory>

#include <sys/prctl.h>

namespace
{

// Handed out by reference so that runOnXDesktop() can set and clear what current() reads. The
// pointer owns nothing: the desktop lives on that function's stack.
XDesktop *&currentDesktop()
{
    static XDesktop *desktop = nullptr;
    return desktop;
}

// The focus follows the click; nothing is drawn around windows, so a widget's place on
// the screen is what Qt says it is; no desktop menu.
const char *const kOpenboxConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <theme><name>Clearlooks</name></theme>
  <desktops><number>1</number></desktops>
  <applications><application class="*"><decor>no</decor></application></applications>
  <mouse></mouse>
  <keyboard></keyboard>
</openbox_config>
)";

// Time for the application to read what the X server delivered.
void settle()
{
    // qWait() keeps the event loop running; a plain sleep would leave the delivered events unread.
    QTest::qWait(60);
}

} // namespace

XDesktop::~XDesktop()
{
    stop();
}

XDesktop *XDesktop::current()
{
    return currentDesktop();
}

// A false return can leave a program running in its member; the next start() or the destructor
// ends it through stop().
bool XDesktop::start()
{
    stop();
    // Replacing the object deletes the previous directory, which is why stop() has to end the
    // programs using it first.
    m_dir = std::make_unique<QTemporaryDir>();
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("no temp dir for the X desktop");
        return false;
    }
    QDir(m_dir->path()).mkpath(QStringLiteral("config/openbox"));
    QDir(m_dir->path()).mkpath(QStringLiteral("cache"));
    QFile config(m_dir->filePath(QStringLiteral("config/openbox/rc.xml")));
    if (!config.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write the openbox config");
        return false;
    }
    config.write(kOpenboxConfig);
    config.close();

    // Xvfb picks a free display number itself and writes it to stdout once it accepts
    // connections: no race with other tests for a number.
    m_server = std::make_unique<QProcess>();
    // Runs in the child between fork and exec. The setting survives the exec, so the kernel kills
    // the server even when no destructor gets to run.
    m_server->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_server->setProcessChannelMode(QProcess::SeparateChannels);
    m_server->setStandardErrorFile(m_dir->filePath(QStringLiteral("xvfb.log")));
    m_server->start(QStringLiteral("Xvfb"),
        { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
            QStringLiteral("-noreset") });
    if (!m_server->waitForStarted(10000)) {
        m_error = QStringLiteral("Xvfb did not start: ") + m_server->errorString();
        return false;
    }
    QByteArray number;
    QElapsedTimer clock;
    clock.start();
    // The number may arrive in pieces, so only the newline marks it complete: "1" followed by
    // "2\n" is display 12, not 1.
    while (!number.contains('\n') && clock.elapsed() < 20000) {
        if (m_server->state() != QProcess::Running) {
            m_error = QStringLiteral("Xvfb exited with %1").arg(m_server->exitCode());
            return false;
        }
        // The short wait lets the loop recheck the server's state and the time limit when nothing
        // arrives.
        m_server->waitForReadyRead(200);
        number += m_server->readAllStandardOutput();
    }
    if (!number.contains('\n')) {
        m_error = QStringLiteral("Xvfb named no display within 20 s");
        return false;
    }
    // "12\n" becomes ":12".
    m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("HOME"), m_dir->path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir->filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir->filePath(QStringLiteral("cache")));
    // The directory is new for this start, so a file of this name cannot be left over from an
    // earlier run.
    const QString ready = m_dir->filePath(QStringLiteral("openbox-ready"));
    m_windowManager = std::make_unique<QProcess>();
    m_windowManager->setProcessEnvironment(env);
    m_windowManager->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_windowManager->setStandardOutputFile(QProcess::nullDevice());
    m_windowManager->setStandardErrorFile(m_dir->filePath(QStringLiteral("openbox.log")));
    // openbox runs its start-up command once it manages the screen.
    m_windowManager->start(QStringLiteral("openbox"),
        { QStringLiteral("--config-file"), m_dir->filePath(QStringLiteral("config/openbox/rc.xml")),
            QStringLiteral("--startup"), QStringLiteral("touch ") + ready });
    if (!m_windowManager->waitForStarted(10000)) {
        m_error = QStringLiteral("openbox did not start: ") + m_windowManager->errorString();
        return false;
    }
    clock.restart();
    while (!QFile::exists(ready) && clock.elapsed() < 20000) {
        if (m_windowManager->state() != QProcess::Running) {
            m_error = QStringLiteral("openbox exited with %1").arg(m_windowManager->exitCode());
            return false;
        }
        QThread::msleep(50);
    }
    if (!QFile::exists(ready)) {
        m_error = QStringLiteral("openbox was not ready within 20 s");
        return false;
    }
    return true;
}

// The window manager is a client of the server and therefore goes first. Each program gets 3 s to
// end by itself before it is killed. Programs that were never started are skipped, so repeated
// calls do no harm.
void XDesktop::stop()
{
    for (std::unique_ptr<QProcess> *process : { &m_windowManager, &m_server }) {
        if (!*process)
            continue;
        if ((*process)->state() != QProcess::NotRunning) {
            (*process)->terminate();
            if (!(*process)->waitForFinished(3000)) {
                (*process)->kill();
                (*process)->waitForFinished(3000);
            }
        }
        process->reset();
    }
}

// True only when xdotool ended normally with exit code 0; running past 10 s counts as a failure.
bool XDesktop::xdotool(const QStringList &args)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    tool.setProcessEnvironment(env);
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(QStringLiteral("xdotool"), args);
    // The application's event loop runs meanwhile, so a grab or a popup that the events
    // cause is served while xdotool still sends.
    QElapsedTimer clock;
    clock.start();
    while (tool.state() != QProcess::NotRunning && clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Keeps the loop from spinning and lets QProcess notice that the tool has ended.
        tool.waitForFinished(10);
    }
    if (tool.state() != QProcess::NotRunning) {
        tool.kill();
        tool.waitForFinished();
        return false;
    }
    settle();
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

bool XDesktop::moveTo(QPoint global)
{
    return xdotool({ QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()) });
}

// The button acts wherever the pointer is, so the move comes first, and a failed move sends no
// click.
bool XDesktop::click(QPoint global, int button)
{
    return moveTo(global) && xdotool({ QStringLiteral("click"), QString::number(button) });
}

// The button stays down until release(), which may name another position.
bool XDesktop::press(QPoint global, int button)
{
    return moveTo(global) && xdotool({ QStringLiteral("mousedown"), QString::number(button) });
}

bool XDesktop::release(QPoint global, int button)
{
    return moveTo(global) && xdotool({ QStringLiteral("mouseup"), QString::number(button) });
}

bool XDesktop::drag(QPoint from, QPoint to, int steps)
{
    if (!press(from))
        return false;
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing spreads the rounding: from x 100 to 110 in 12 steps, the
        // first move goes to 101 and the last exactly to 110.
        const QPoint at = from + (to - from) * i / steps;
        if (!moveTo(at))
            return false;
    }
    return release(to);
}

// Modifiers held at that moment are lifted while the keys are sent, so "Escape" arrives plain even
// during a keyDown() of ctrl.
bool XDesktop::key(const QString &keys)
{
    return xdotool({ QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys });
}

// The keys stay held across later gestures until keyUp(), which allows a click with a modifier.
bool XDesktop::keyDown(const QString &keys)
{
    return xdotool({ QStringLiteral("keydown"), keys });
}

bool XDesktop::keyUp(const QString &keys)
{
    return xdotool({ QStringLiteral("keyup"), keys });
}

QPoint XDesktop::centreOf(const QWidget *widget, QRect local)
{
    // `local` is in the widget's own coordinates. A default QRect is invalid and selects the whole
    // widget; for 100 x 20 the centre is (49, 9), as QRect's right and bottom edges are inclusive.
    if (!local.isValid())
        local = widget->rect();
    return widget->mapToGlobal(local.center());
}

// The desktop is declared before the application and so outlives it: Qt closes its connection
// while the server still runs.
int runOnXDesktop(int argc, char **argv, QObject *(*makeTest)())
{
    XDesktop desktop;
    if (!desktop.start()) {
        // The machine cannot do it: the test is skipped (CTest reads this exit code so), saying why.
        fprintf(stdout, "SKIP: no X desktop for real gestures: %s\n", qPrintable(desktop.error()));
        return kSkippedExitCode;
    }
    currentDesktop() = &desktop;
    // Qt reads both variables when the QApplication is constructed, so setting them later would
    // have no effect.
    qputenv("DISPLAY", desktop.display().toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");
    int status = 0;
    {
        // The inner scope destroys the test object, then the application, before the shared
        // pointer is cleared, so destructors can still call current().
        QApplication app(argc, argv);
        std::unique_ptr<QObject> test(makeTest());
        status = QTest::qExec(test.get(), argc, argv);
    }
    currentDesktop() = nullptr;
    return status;
}
