/*
 * Decides whether the driver that mounting needs is present, by the host's operating system: a
 * registry lookup on Windows, an awaited shell probe on macOS, and no probe on Linux. Both probes
 * turn a failure into false plus a debug log line, so the caller sees a failed probe as a missing
 * driver.
 */
#include "controller/mount_driver_check.h"

#include "util/app_log.h"
#include "util/windows_registry.h"

#include <QProcess>

#include <QCoroProcess>

namespace mountDriverCheck
{

namespace
{

bool winFspInstalled()
{
    QString error;
    if (windowsRegistry::localMachineKeyExists(
            QStringLiteral("SYSTEM\\CurrentControlSet\\Services\\WinFsp.Launcher"), &error))
        return true;
    appLogDebug(QStringLiteral("Error checking WinFSP installation: ") + error);
    return false;
}

QCoro::Task<bool> macFuseInstalled()
{
    QProcess process;
    process.start(QStringLiteral("sh"),
        { QStringLiteral("-c"),
            QStringLiteral(
                "if [ -f /usr/local/lib/libosxfuse.2.dylib ]; then echo Installed; else echo Not installed; fi") });
    auto awaitable = qCoro(process);
    if (!co_await awaitable.waitForStarted()) {
        appLogDebug(QStringLiteral("Error checking macfuse installation: ") + process.errorString());
        co_return false;
    }
    co_await awaitable.waitForFinished();
    // The script exits with 0 whether or not the library exists, so this test only catches a shell
    // that failed; the answer itself is in the output.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        appLogDebug(QStringLiteral("Error checking macfuse installation: ") + process.errorString());
        co_return false;
    }
    // The match must stay case-sensitive: "Not installed" has a small "i", so it doesn't contain
    // "Installed".
    co_return QString::fromLocal8Bit(process.readAllStandardOutput()).contains(QStringLiteral("Installed"));
}

} // namespace

QCoro::Task<Result> check(MountEngineHost host)
{
    // The test is on `embedded`, not `onThisMachine`: an external engine at a loopback address
    // also gives cannotCheck.
    if (!host.embedded)
        co_return Result::cannotCheck;
    bool installed = false;
    if (host.isWindows())
        installed = winFspInstalled();
    else if (host.isMacOS())
        installed = co_await macFuseInstalled();
    else
        installed = host.isLinux();
    co_return installed ? Result::installed : Result::notInstalled;
}

QString winFspDownloadUrl()
{
    return QStringLiteral("https://github.com/winfsp/winfsp/releases");
}

QString macFuseUrl()
{
    return QStringLiteral("https://osxfuse.github.io/");
}

} // namespace mountDriverCheck
