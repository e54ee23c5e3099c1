#include "controller/engine_process_group.h"

#include <QDir>
#include <QFile>

#include <utility>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <string>

#include <windows.h>
#else
#include <csignal>

#include <sys/types.h>
#include <unistd.h>
#endif

#ifndef Q_OS_WIN
namespace
{

// Whether a process of the group still runs; one that ended but is not yet reaped does
// not count.
bool hasMembers(pid_t group)
{
#ifdef Q_OS_LINUX
    // An ended process whose parent did not reap it yet still counts for killpg(0), and
    // the engine's orphans may be left so by a parent that reaps nothing.
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const qsizetype close = text.lastIndexOf(')');
        if (close < 0)
            continue;
        // After the name: state, parent, group.
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (fields.size() < 3 || fields.at(0) == "Z" || fields.at(0) == "X")
            continue;
        if (fields.at(2).toLongLong() == group)
            return true;
    }
    return false;
#else
    return ::killpg(group, 0) == 0;
#endif
}

} // namespace
#endif

EngineProcessGroup::~EngineProcessGroup()
{
#ifdef Q_OS_WIN
    // Closing the handle leaves the processes running: the engine outlives this window.
    if (m_job)
        CloseHandle(m_job);
#endif
}

void EngineProcessGroup::follow(qint64 pid)
{
    forget();
    if (pid <= 0)
        return;
#ifdef Q_OS_WIN
    // Named after the engine, so that every window that uses it finds the same job; a
    // process already in the job stays in it, and its later children join it.
    const std::wstring name = L"Local\\TarnwickEngine" + std::to_wstring(pid);
    HANDLE job = CreateJobObjectW(nullptr, name.c_str());
    if (!job)
        return;
    HANDLE process = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, DWORD(pid));
    const bool inJob = process && AssignProcessToJobObject(job, process);
    if (process)
        CloseHandle(process);
    if (!inJob) {
        CloseHandle(job);
        return;
    }
    m_job = job;
    m_group = pid;
#else
    const pid_t group = ::getpgid(pid_t(pid));
    // Only the group a session of the engine's own began: the engine and what it started.
    if (group <= 0 || group == ::getpgrp() || ::getsid(pid_t(pid)) != group)
        return;
    m_group = group;
#endif
}

void EngineProcessGroup::forget()
{
    m_group = 0;
#ifdef Q_OS_WIN
    if (m_job)
        CloseHandle(std::exchange(m_job, nullptr));
#endif
}

bool EngineProcessGroup::end()
{
    const qint64 group = std::exchange(m_group, 0);
#ifdef Q_OS_WIN
    HANDLE job = std::exchange(m_job, nullptr);
    if (!job)
        return false;
    TerminateJobObject(job, 1);
    CloseHandle(job);
    return group > 0;
#else
    if (group <= 0)
        return false;
    // At once, not asked to end: a two-way run that catches the signal marks the pair's
    // listings failed, so that only a resync (which can trade an edit for the other side's
    // old file) runs it again; ended at once it leaves its lock, which the next run names
    // and offers to clear. Only a group that still has a process is signalled, so a number
    // the system gave to another group meanwhile is never touched.
    if (hasMembers(pid_t(group)))
        ::killpg(pid_t(group), SIGKILL);
    return true;
#endif
}
