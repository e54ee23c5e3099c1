/*
 * Brings up a private X server and window manager, keeps one Xlib connection to the server and
 * sends synthetic input over it. forProcess() calls start(), which makes the temporary folder and
 * then runs startServer() before startWindowManager(), because the second needs the display name
 * and the connection that the first sets. A step that fails leaves its text in m_reason, which
 * stop() does not clear. The input methods share m_connection and do nothing while it is null;
 * glide() and until() sleep on timers and so need a running event loop.
 */
#include "support/x_session.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>

#include <QCoroTimer>

#include <csignal>
#include <sys/prctl.h>

#ifdef TARNWICK_HAVE_XTEST
// Last: the X headers define words (None, Bool, Status, ...) that Qt's headers use.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#endif

namespace
{

constexpr int kScreenWidth = 1600;
constexpr int kScreenHeight = 1000;

// Every window of openbox's own: one desktop, new windows focused, no animation, so the
// test's windows are where and as the test put them.
const char kOpenboxConfig[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <desktops><number>1</number></desktops>
  <theme><animateIconify>no</animateIconify></theme>
</openbox_config>
)";

// One MIT-MAGIC-COOKIE-1 entry of the "any address, any display" family: the server reads
// it from -auth, and every client of the test finds it through XAUTHORITY.
QByteArray cookieFile(const QByteArray &cookie)
{
    // A field is a two-byte length, high byte first, followed by its bytes: the 16-byte cookie is
    // written as 00 10 and then the cookie, an empty field as 00 00.
    const auto field = [](const QByteArray &bytes) {
        QByteArray out;
        out.append(char(bytes.size() >> 8)).append(char(bytes.size() & 0xff)).append(bytes);
        return out;
    };
    QByteArray file;
    file.append(char(0xff)).append(char(0xff)); // FamilyWild
    // The order is fixed by the format: address, display number, protocol name, key. With the two
    // family bytes this makes 2 + 2 + 2 + 20 + 18 = 44 bytes.
    file += field(QByteArray()) + field(QByteArray()) + field("MIT-MAGIC-COOKIE-1") + field(cookie);
    return file;
}

void dieWithParent(QProcess &process)
{
    // Must be set before start(): the modifier runs in the child between fork and exec, where
    // little more than plain system calls is allowed. The kernel ties the signal to the thread
    // that started the child, so that thread has to outlive it.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

} // namespace

XSession::~XSession()
{
    stop();
}

XSession &XSession::forProcess()
{
    // The static initializer runs once, also when start() fails, so a failed start is not tried
    // again. The object is never deleted, which keeps it valid for the exit handler registered
    // below.
    static XSession *session = [] {
        auto *created = new XSession;
        if (created->start()) {
            qputenv("DISPLAY", created->display().toLocal8Bit());
            qputenv("XAUTHORITY", QFile::encodeName(created->m_dir->filePath(QStringLiteral("Xauthority"))));
            qputenv("QT_QPA_PLATFORM", "xcb");
            // Nothing of the desktop the test was started from reaches its windows.
            qunsetenv("WAYLAND_DISPLAY");
            // With a scale factor, Qt's coordinates would no longer equal the server's pixels,
            // which movePointer() takes.
            qunsetenv("QT_SCALE_FACTOR");
        } else {
            // Qt reads this when the application object is made, so it has to be set before that.
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        // The servers end with the process, before the static objects do.
        std::atexit([] { forProcess().stop(); });
        return created;
    }();
    return *session;
}

bool XSession::start()
{
    // Ends the processes of an earlier start before m_dir is replaced below, since replacing it
    // deletes the folder that holds their files.
    stop();
#ifndef TARNWICK_HAVE_XTEST
    m_reason = QStringLiteral("built without the XTest extension (libxtst-dev)");
    return false;
#else
    m_dir = std::make_unique<QTemporaryDir>();
    if (!m_dir->isValid()) {
        m_reason = QStringLiteral("no temporary folder for the X server");
        return false;
    }
    // The window manager is not tried when the server failed. stop() also ends a server that did
    // come up when openbox did not.
    if (!startServer() || !startWindowManager()) {
        stop();
        return false;
    }
    return true;
#endif
}

bool XSession::startServer()
{
#ifdef TARNWICK_HAVE_XTEST
    QByteArray cookie(16, Qt::Uninitialized);
    for (char &byte : cookie)
        byte = char(QRandomGenerator::system()->bounded(256));
    const QString authPath = m_dir->filePath(QStringLiteral("Xauthority"));
    QFile auth(authPath);
    if (!auth.open(QIODevice::WriteOnly) || auth.write(cookieFile(cookie)) < 0) {
        m_reason = QStringLiteral("cannot write the X authority file");
        return false;
    }
    // Closing writes out the buffered bytes, which the server must find when it reads the file.
    auth.close();

    m_server = std::make_unique<QProcess>();
    dieWithParent(*m_server);
    // The log goes to a file, so its end can be quoted in m_reason when no display number arrives.
    m_server->setStandardErrorFile(m_dir->filePath(QStringLiteral("Xvfb.log")));
    // -displayfd: the server takes the first free display number and writes it out once it
    // accepts clients, so parallel tests neither race for a number nor wait on a guess.
    m_server->start(QStringLiteral("Xvfb"),
        { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("%1x%2x24").arg(kScreenWidth).arg(kScreenHeight), QStringLiteral("-nolisten"),
            QStringLiteral("tcp"), QStringLiteral("-auth"), authPath, QStringLiteral("-noreset") });
    if (!m_server->waitForStarted(10000)) {
        m_reason = QStringLiteral("Xvfb does not start (") + m_server->errorString()
            + QStringLiteral("); install the xvfb package");
        return false;
    }
    // Waits for a whole line, so that a number arriving in pieces is not cut short; a server that
    // exits ends the wait early. The wait is at least 1 ms, as a negative one would have no limit.
    QDeadlineTimer deadline(std::chrono::seconds(30));
    while (!m_server->canReadLine() && !deadline.hasExpired() && m_server->state() == QProcess::Running)
        m_server->waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    const QByteArray number = m_server->readLine().trimmed();
    if (number.isEmpty()) {
        QFile log(m_dir->filePath(QStringLiteral("Xvfb.log")));
        log.open(QIODevice::ReadOnly);
        m_reason
            = QStringLiteral("Xvfb named no display within 30 s: ") + QString::fromLocal8Bit(log.readAll().right(400));
        return false;
    }
    // A line "7\n" has been trimmed to "7" and gives the display ":7".
    m_display = QLatin1Char(':') + QString::fromLatin1(number);

    // Xlib takes the cookie file from this process's environment, so the variable must be set
    // before XOpenDisplay() or the server refuses the connection.
    qputenv("XAUTHORITY", QFile::encodeName(authPath));
    Display *connection = XOpenDisplay(m_display.toLocal8Bit().constData());
    if (!connection) {
        m_reason = QStringLiteral("cannot connect to Xvfb on ") + m_display;
        return false;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(connection, &event, &error, &major, &minor)) {
        XCloseDisplay(connection);
        m_reason = QStringLiteral("the X server has no XTest extension");
        return false;
    }
    // Stored once XTest is confirmed, so a non-null m_connection means that input can be sent.
    m_connection = connection;
    return true;
#else
    return false;
#endif
}

bool XSession::startWindowManager()
{
    const QString configPath = m_dir->filePath(QStringLiteral("openbox-rc.xml"));
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly) || config.write(kOpenboxConfig) < 0) {
        m_reason = QStringLiteral("cannot write the openbox configuration");
        return false;
    }
    config.close();
    m_windowManager = std::make_unique<QProcess>();
    dieWithParent(*m_windowManager);
    // Already holds DISPLAY and XAUTHORITY of the new server, as startServer() has set m_display
    // by now.
    QProcessEnvironment env = environment();
    // Nothing of the user's own openbox set-up (autostart, menus) comes in.
    env.insert(QStringLiteral("HOME"), m_dir->path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir->filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir->filePath(QStringLiteral("cache")));
    m_windowManager->setProcessEnvironment(env);
    m_windowManager->setStandardOutputFile(QProcess::nullDevice());
    m_windowManager->setStandardErrorFile(m_dir->filePath(QStringLiteral("openbox.log")));
    m_windowManager->start(
        QStringLiteral("openbox"), { QStringLiteral("--config-file"), configPath, QStringLiteral("--sm-disable") });
    if (!m_windowManager->waitForStarted(10000)) {
        m_reason = QStringLiteral("openbox does not start (") + m_windowManager->errorString()
            + QStringLiteral("); install the openbox package");
        return false;
    }
    // Ready once it has claimed the screen: the root names its check window.
    QDeadlineTimer deadline(std::chrono::seconds(30));
    // An openbox that has exited ends the loop at once instead of using up the 30 s.
    while (!windowManagerRunning()) {
        if (deadline.hasExpired() || m_windowManager->state() != QProcess::Running) {
            QFile log(m_dir->filePath(QStringLiteral("openbox.log")));
            log.open(QIODevice::ReadOnly);
            m_reason = QStringLiteral("openbox did not take the screen within 30 s: ")
                + QString::fromLocal8Bit(log.readAll().right(400));
            return false;
        }
        // A plain sleep, since forProcess() may run this before there is an application object and
        // its event loop.
        QThread::msleep(20);
    }
    return true;
}

bool XSession::windowManagerRunning() const
{
#ifdef TARNWICK_HAVE_XTEST
    auto *connection = static_cast<Display *>(m_connection);
    if (!connection)
        return false;
    const Atom check = XInternAtom(connection, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    // Reads one 32-bit item from offset 0, which is a single window id. While the property is not
    // set, the call still succeeds but gives type None and count 0, so type and count are checked
    // along with the status.
    const int status = XGetWindowProperty(connection, DefaultRootWindow(connection), check, 0, 1, False, XA_WINDOW,
        &type, &format, &count, &after, &data);
    const bool found = status == Success && type == XA_WINDOW && count == 1;
    if (data)
        XFree(data);
    return found;
#else
    return false;
#endif
}

void XSession::stop()
{
#ifdef TARNWICK_HAVE_XTEST
    // Closed while the server still runs: Xlib's default handler for a lost connection ends the
    // whole process.
    if (m_connection) {
        XCloseDisplay(static_cast<Display *>(m_connection));
        m_connection = nullptr;
    }
#endif
    // The window manager goes first because it is a client of the server. A process gets 5 s to
    // end by itself and up to 5 s more after kill().
    for (std::unique_ptr<QProcess> *process : { &m_windowManager, &m_server }) {
        if (*process && (*process)->state() != QProcess::NotRunning) {
            (*process)->terminate();
            if (!(*process)->waitForFinished(5000)) {
                (*process)->kill();
                (*process)->waitForFinished(5000);
            }
        }
        // An empty pointer makes a repeated stop() harmless, as in start() followed by the exit
        // handler.
        process->reset();
    }
    m_display.clear();
}

bool XSession::isRunning() const
{
    return m_server && m_server->state() == QProcess::Running && m_windowManager
        && m_windowManager->state() == QProcess::Running;
}

QProcessEnvironment XSession::environment() const
{
    // A copy of the environment as it is at this call; the changes below do not touch the process
    // itself.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    if (m_dir)
        env.insert(QStringLiteral("XAUTHORITY"), m_dir->filePath(QStringLiteral("Xauthority")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

void XSession::flush()
{
#ifdef TARNWICK_HAVE_XTEST
    if (m_connection)
        XSync(static_cast<Display *>(m_connection), False);
#endif
}

void XSession::movePointer(QPoint global)
{
#ifdef TARNWICK_HAVE_XTEST
    // Without a connection the call returns quietly, so a gesture on a session that never started
    // has no effect.
    if (!m_connection)
        return;
    auto *connection = static_cast<Display *>(m_connection);
    XTestFakeMotionEvent(connection, DefaultScreen(connection), global.x(), global.y(), CurrentTime);
    flush();
#else
    Q_UNUSED(global);
#endif
}

namespace
{

unsigned int xButton(Qt::MouseButton button)
{
    // X numbers the buttons 1 left, 2 middle, 3 right; a button not named here is sent as left.
    switch (button) {
    case Qt::MiddleButton: return 2;
    case Qt::RightButton: return 3;
    default: return 1;
    }
}

} // namespace

void XSession::pressButton(Qt::MouseButton button)
{
#ifdef TARNWICK_HAVE_XTEST
    if (!m_connection)
        return;
    XTestFakeButtonEvent(static_cast<Display *>(m_connection), xButton(button), True, CurrentTime);
    flush();
#else
    Q_UNUSED(button);
#endif
}

void XSession::releaseButton(Qt::MouseButton button)
{
#ifdef TARNWICK_HAVE_XTEST
    if (!m_connection)
        return;
    XTestFakeButtonEvent(static_cast<Display *>(m_connection), xButton(button), False, CurrentTime);
    flush();
#else
    Q_UNUSED(button);
#endif
}

void XSession::pressKey(quint32 keysym)
{
#ifdef TARNWICK_HAVE_XTEST
    if (!m_connection)
        return;
    auto *connection = static_cast<Display *>(m_connection);
    // XTest takes key codes, which depend on the server's keyboard mapping, so the keysym is
    // looked up on this connection.
    XTestFakeKeyEvent(connection, XKeysymToKeycode(connection, keysym), True, CurrentTime);
    flush();
#else
    Q_UNUSED(keysym);
#endif
}

void XSession::releaseKey(quint32 keysym)
{
#ifdef TARNWICK_HAVE_XTEST
    if (!m_connection)
        return;
    auto *connection = static_cast<Display *>(m_connection);
    XTestFakeKeyEvent(connection, XKeysymToKeycode(connection, keysym), False, CurrentTime);
    flush();
#else
    Q_UNUSED(keysym);
#endif
}

QCoro::Task<> XSession::glide(QPoint from, QPoint to, int steps)
{
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing keeps rounding errors from adding up. From x 0 to 10 in 4
        // steps the pointer visits 3, 5, 8 and 10, as QPoint's division rounds to the nearest
        // integer.
        movePointer(from + (to - from) * i / steps);
        co_await QCoro::sleepFor(std::chrono::milliseconds(8));
    }
}

QCoro::Task<bool> XSession::until(std::function<bool()> condition, std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout);
    while (!condition()) {
        // Reached after a failed test of the condition, so even a timeout of 0 tests it once.
        if (deadline.hasExpired())
            co_return false;
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    }
    co_return true;
}
