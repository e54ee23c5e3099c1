/*
 * Starts further windows as processes of this same executable, and asks a running main window over
 * its channel to come forward. The arguments built here must keep the order that
 * startup::getWindowIdAndType() reads.
 */
#include "util/window_processes.h"

#include "util/app_log.h"
#include "util/comm_line_reader.h"
#include "util/startup.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QProcess>
#include <QTcpSocket>

#include <QCoroAbstractSocket>

namespace windowProcesses
{

bool launchStandaloneWindow(
    const QString &flag, int windowId, int port, const QString &key, const QStringList &extraEnvironment)
{
    QProcess process;
    process.setProgram(QCoreApplication::applicationFilePath());
    process.setArguments({ flag, QString::number(windowId), QString::number(port), startup::kLaunchKeyPlaceholder });
    // An environment set on the process replaces the inherited one, so it starts as a copy of
    // ours.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(startup::kLaunchKeyVariable, key);
    for (const QString &entry : extraEnvironment) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        // Only the first "=" splits, so "A=b=c" sets A to "b=c"; an entry without a name or
        // without "=" is skipped.
        if (eq > 0)
            environment.insert(entry.left(eq), entry.mid(eq + 1));
    }
    process.setProcessEnvironment(environment);
    if (!process.startDetached()) {
        appLogError(QStringLiteral("Error launching window (%1): %2").arg(flag, process.errorString()));
        return false;
    }
    return true;
}

int takeNextClientWindowId()
{
    static int next = 1;
    return next++;
}

QCoro::Task<bool> activateCurrentApp(int port)
{
    QTcpSocket socket;
    // The socket lives in the coroutine's frame and so lasts across both waits, each of at most 3
    // seconds.
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), quint16(port));
    const bool connected = co_await qCoro(socket).waitForConnected(std::chrono::milliseconds(3000));
    if (!connected) {
        appLogError(QStringLiteral("Failed to connect to server: ") + socket.errorString());
        co_return false;
    }
    socket.write(commLine(QStringLiteral("activate_app")));
    const std::optional<qint64> written = co_await qCoro(socket).waitForBytesWritten(std::chrono::milliseconds(3000));
    socket.disconnectFromHost();
    // No value means the wait timed out. A value says that bytes were written, not that the other
    // side answered.
    co_return written.has_value();
}

} // namespace windowProcesses
