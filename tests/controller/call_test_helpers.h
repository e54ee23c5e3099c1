/*
 * Supplies the blocking steps that engine-call tests repeat: resetting and reading the logs,
 * choosing the engine's address, handling files and following a job to its end. The log helpers
 * all work on process-wide loggers, so a test that counts lines or rows calls clearLogs() first.
 * Asynchronous calls are driven with QCoro::waitFor, which runs the event loop until the answer is
 * in, so a Qt application object must exist.
 */
#pragma once

// Small helpers shared by the engine-call tests: the logs, the files, the selection.

#include "controller/api.h"
#include "controller/api_status_calls.h"
#include "controller/provider/job_state_log_notifier.h"
#include "controller/selected_connection.h"
#include "util/app_log.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTest>

#include <QCoroTask>

namespace testing
{

inline void clearLogs()
{
    appLogger().clearHistory();
    jobStateLogProvider().clear();
}

// An empty level, the default, takes every entry; otherwise the match is exact and case-sensitive.
inline QStringList logLines(const QString &level = {})
{
    QStringList lines;
    for (const AppLogEntry &e : appLogger().history())
        if (level.isEmpty() || e.level == level)
            lines.append(e.message);
    return lines;
}

inline int countStartingWith(const QStringList &lines, const QString &prefix)
{
    int n = 0;
    for (const QString &line : lines)
        n += line.startsWith(prefix) ? 1 : 0;
    return n;
}

inline QList<JobStateLogItem> rows()
{
    return jobStateLogProvider().value();
}

inline void selectAddress(const QString &url, const QString &os = {})
{
    ConnectionInfo::Fields f;
    f.displayName = QStringLiteral("Fake");
    f.remoteAddress = url;
    f.useAccount = false;
    f.os = os;
    // The selection is stored first because updateConnectionInfo() is given no address of its own.
    SelectedConnection::instance().set(ConnectionInfo(f));
    API::updateConnectionInfo();
}

inline void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed check returns from this helper only; the caller carries on with the test marked as
    // failed.
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(content);
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    // The marker tells an unreadable file from an empty one, which gives an empty array.
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

// Relative paths of every file and folder under root ("a.txt", "sub/", "sub/b.txt"), sorted.
inline QStringList tree(const QString &root)
{
    QStringList out;
    const QDir base(root);
    // A std::function, because the lambda has to call itself by name for subfolders.
    std::function<void(const QString &)> walk = [&](const QString &dir) {
        for (const QFileInfo &info : QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            const QString rel = base.relativeFilePath(info.absoluteFilePath());
            if (info.isDir()) {
                out.append(rel + QLatin1Char('/'));
                walk(info.absoluteFilePath());
            } else {
                out.append(rel);
            }
        }
    };
    walk(root);
    out.sort();
    return out;
}

// Follows the job through the status call until the engine says it finished.
inline JobStatus waitForJob(qint64 jobId, int timeoutMs = 60000)
{
    QDeadlineTimer deadline(timeoutMs);
    JobStatus status;
    while (!deadline.hasExpired()) {
        status = QCoro::waitFor(API::getJobStatus(jobId));
        if (status.finished.value_or(false))
            return status;
        QTest::qWait(50);
    }
    // On timeout the last status is returned, possibly with finished unset, so callers must check
    // it.
    return status;
}

} // namespace testing
