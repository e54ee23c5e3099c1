#include "controller/engine_self_update.h"

#include <QProcess>
#include <QThread>

#include <QCoroProcess>
#include <QCoroSignal>

#include <memory>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>
#endif

namespace
{

#ifdef Q_OS_WIN
int runElevatedAndWait(const QString &executable)
{
    const std::wstring verb = L"runas";
    const std::wstring file = executable.toStdWString();
    const std::wstring parameters = L"selfupdate";
    SHELLEXECUTEINFOW info {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.hwnd = nullptr;
    info.lpVerb = verb.c_str();
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    info.lpDirectory = nullptr;
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info))
        return -2; // declined elevation, among others
    if (!info.hProcess)
        return 0;
    const DWORD wait = WaitForSingleObject(info.hProcess, INFINITE);
    DWORD exitCode = 1;
    const BOOL haveCode = GetExitCodeProcess(info.hProcess, &exitCode);
    CloseHandle(info.hProcess);
    // A failed update is no success: its exit code tells.
    return wait == WAIT_OBJECT_0 && haveCode && exitCode == 0 ? 0 : -2;
}
#endif

} // namespace

QCoro::Task<int> runEngineSelfUpdate(QString executable)
{
#ifdef Q_OS_WIN
    // The wait has no limit; it runs off the event loop.
    auto result = std::make_shared<int>(-2);
    std::unique_ptr<QThread> waiter(
        QThread::create([executable, result] { *result = runElevatedAndWait(executable); }));
    waiter->start();
    co_await qCoro(waiter.get(), &QThread::finished);
    waiter->wait();
    co_return *result;
#else
    // No elevation here: the update runs with the user's rights, and its exit code tells.
    QProcess process;
    process.setProgram(executable);
    process.setArguments({ QStringLiteral("selfupdate") });
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    const bool started = co_await qCoro(process).waitForStarted();
    if (!started)
        co_return -2;
    if (process.state() != QProcess::NotRunning)
        co_await qCoro(&process, &QProcess::finished);
    co_return process.exitStatus() == QProcess::NormalExit &&process.exitCode() == 0 ? 0 : -2;
#endif
}
