#include "controller/engine_start_attempt.h"

#include "controller/embedded_credential.h"
#include "util/app_log.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>

namespace
{

// Where the engine's own output goes while it starts: the engine is detached, so this file
// is the only place its reason for refusing to start (an unknown flag, a log file it
// cannot open, a port taken) can be read from. One file per port, replaced at each start.
QString startOutputPath(int port)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("rclone-start-%1.log").arg(port));
}

// The engine's reason in one line: the first line that names a failure, else the first
// line, without the engine's time stamp.
QString failureReason(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.read(64 * 1024));
    static const QRegularExpression stamp(QStringLiteral("^\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}(\\.\\d+)? "));
    static const QRegularExpression failure(QStringLiteral("fail|error|fatal|critical|unknown|invalid|denied|refused"),
        QRegularExpression::CaseInsensitiveOption);
    QString first;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed().remove(stamp);
        if (line.isEmpty())
            continue;
        if (first.isEmpty())
            first = line;
        if (failure.match(line).hasMatch())
            return line.left(300);
    }
    return first.left(300);
}

bool saysPortTaken(const QString &reason)
{
    return reason.contains(QLatin1String("address already in use"), Qt::CaseInsensitive)
        || reason.contains(QLatin1String("Only one usage of each socket address"), Qt::CaseInsensitive);
}
} // namespace

qint64 EngineStartAttempt::launch(const QString &executable, const QStringList &arguments, int port,
    const RcCredential &credential, const QString &configPath)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RCLONE_RC_USER"), credential.user);
    env.insert(QStringLiteral("RCLONE_RC_PASS"), credential.password);
    // The engine's core/command children read their configuration from here, not from
    // the rcd's own --config.
    if (!configPath.trimmed().isEmpty())
        env.insert(QStringLiteral("RCLONE_CONFIG"), configPath);
    env.remove(EmbeddedCredential::kClientUserVariable);
    env.remove(EmbeddedCredential::kClientPasswordVariable);

    m_output = startOutputPath(port);
    QFile::remove(m_output);
    QProcess process;
    process.setProgram(executable);
    process.setArguments(arguments);
    process.setProcessEnvironment(env);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(m_output);
    qint64 pid = 0;
    if (!process.startDetached(&pid) || pid <= 0) {
        appLogError(QStringLiteral("Failed to start rclone process: ") + process.errorString());
        reason = process.errorString();
        return 0;
    }
    return pid;
}

void EngineStartAttempt::noteEnded()
{
    reason = failureReason(m_output);
    portTaken = saysPortTaken(reason);
}

void EngineStartAttempt::noteUnanswered(int port, qint64 boundMs)
{
    reason = failureReason(m_output);
    if (reason.isEmpty())
        reason = QStringLiteral("rclone did not answer on port %1 within %2 s").arg(port).arg(boundMs / 1000);
}
