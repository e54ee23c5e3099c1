/*
 * Runs a group of jobs through the engine one at a time and turns each command's log into
 * counters, plain messages and styled spans. For each job the run builds a setup, adapts it to the
 * engine's version, sends the command and reads its output; the next job starts once that output
 * shows no error. The log helpers keep no state between calls. The session shares a single flag
 * with its running coroutine, which looks at it before a job and after the waits, so cancelling
 * needs no access to the engine.
 */
#include "controller/dry_run.h"

#include "controller/api_status_calls.h"
#include "controller/selected_engine_paths.h"
#include "util/app_log.h"
#include "util/engine_log_lines.h"
#include "util/json.h"

namespace
{

// A key that is missing, null or of another type counts as 0, so a stats object with gaps still
// gives usable counters.
qint64 integerOf(const Json &stats, const char *key)
{
    const auto it = stats.find(key);
    if (it == stats.end())
        return 0;
    if (it->is_number_integer() || it->is_number_unsigned())
        return it->get<qint64>();
    // JSON may carry a whole number in floating form, such as 1e6; the cast drops any fraction, so
    // 2.9 becomes 2.
    if (it->is_number_float())
        return qint64(it->get<double>());
    return 0;
}

double realOf(const Json &stats, const char *key)
{
    const auto it = stats.find(key);
    return it != stats.end() && it->is_number() ? it->get<double>() : 0.0;
}

// A string is taken raw because dump() would put it in quotes; any other value is shown as its
// JSON text, so the number 42 reads "42".
QString textOf(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get_ref<const std::string &>())
                             : QString::fromStdString(value.dump());
}

} // namespace

DryRunEnvironment DryRunEnvironment::ofProcess(bool darkTheme)
{
    DryRunEnvironment env;
    env.fsString
        = [](const QString &remote, const QString &path) { return selectedEngine::makeFsString(remote, path); };
    env.engineVersion = [] { return API::getEngineVersion(); };
    env.darkTheme = darkTheme;
    return env;
}

DryRunResult collectDryRunResult(const QString &output, bool darkTheme)
{
    DryRunResult result;
    AnsiParser parser(darkTheme);
    const EngineLogLines log = readEngineLogLines(output, OnMalformedLine::skip);
    // Malformed lines are skipped, but their presence marks the result as an error, so a log that
    // was only partly read does not pass for a good run.
    result.error = log.malformed;
    for (const Json &line : log.objects) {
        if (const auto level = line.find("level"); level != line.end()) {
            if (const auto msg = line.find("msg"); msg != line.end()) {
                // A line about one file names it apart from the message, as "object"; the
                // engine's text log writes it in front, and so do we.
                QString text = textOf(*msg);
                // For example, object "a.txt" with msg "Copied" becomes "a.txt: Copied"; a missing
                // or empty object leaves the message as it is.
                if (const auto object = line.find("object");
                    object != line.end() && object->is_string() && !object->get_ref<const std::string &>().empty())
                    text = textOf(*object) + QStringLiteral(": ") + text;
                parser.parse(text);
                parser.addText(QStringLiteral("\n"));
                result.logDetails.append(text);
            }
            // Later lines cannot clear the flag: one error anywhere in the log decides the result.
            if (level->is_string() && level->get_ref<const std::string &>() == "error")
                result.error = true;
        }
        // Stats are read whether or not the line has a level. Each such line overwrites all six
        // counters, and a key it lacks resets its counter to 0 instead of keeping the earlier
        // value.
        if (const auto stats = line.find("stats"); stats != line.end() && stats->is_object()) {
            result.bytes = integerOf(*stats, "bytes");
            result.transfers = integerOf(*stats, "transfers");
            result.totalFiles = integerOf(*stats, "totalTransfers");
            result.deletedDirs = integerOf(*stats, "deletedDirs");
            result.deletes = integerOf(*stats, "deletes");
            result.elapsedTime = realOf(*stats, "elapsedTime");
        }
    }
    // What the command printed as it failed: the reason itself, where the log's own lines
    // say no more than "Fatal error received - not attempting retries".
    for (const QString &text : log.plainText) {
        parser.parse(text);
        parser.addText(QStringLiteral("\n"));
        result.logDetails.append(text);
    }
    result.spans = parser.spans;
    return result;
}

QList<AnsiSpan> styledLog(const QStringList &messages, bool darkTheme)
{
    AnsiParser parser(darkTheme);
    for (const QString &message : messages) {
        parser.parse(message);
        parser.addText(QStringLiteral("\n"));
    }
    return parser.spans;
}

SyncRunPlan prepareSyncSetup(
    const Job &job, const std::function<std::pair<QString, bool>(const QString &, const QString &)> &fsString)
{
    return SyncRunPlan::of(job, SyncConfigReader::dryRun, fsString);
}

DryRunSession::DryRunSession(DryRunEnvironment environment, QObject *parent)
    : QObject(parent)
    , m_environment(std::move(environment))
{
}

// Sets the flag and nothing else; run() acts on it at its next check. The flag is not set back, so
// a cancelled session stays cancelled for later runs too.
void DryRunSession::cancel()
{
    *m_cancelled = true;
}

QCoro::Task<DryRunOutcome> DryRunSession::run(Job job, QList<Job> children)
{
    // Both members are copied into the coroutine frame, and the code below uses just these copies.
    // A run suspended in a wait can therefore resume even if the session object has been destroyed
    // meanwhile.
    const std::shared_ptr<bool> cancelled = m_cancelled;
    const DryRunEnvironment env = m_environment;
    DryRunOutcome outcome;
    // The parent takes index 0 and the children follow, which is the numbering jobStarting
    // receives.
    QList<Job> jobs { job };
    jobs.append(children);
    // Asked once, when a job needs them.
    std::optional<QString> version;
    std::optional<QString> configPath;
    for (qsizetype i = 0; i < jobs.size(); ++i) {
        if (*cancelled) {
            outcome.end = DryRunOutcome::End::cancelled;
            co_return outcome;
        }
        SyncRunPlan setup;
        try {
            setup = prepareSyncSetup(jobs[i], env.fsString);
        } catch (const SyncJobConfigError &e) {
            outcome.end = DryRunOutcome::End::failure;
            outcome.failureText = e.text();
            outcome.configError = e;
            co_return outcome;
        }
        // Having a value means "already asked", even if the text is empty, so an engine that
        // cannot tell its version is not asked again for each child job.
        if (!version) {
            version = QString();
            if (env.engineVersion)
                version = co_await env.engineVersion();
        }
        // rclone bisync before 1.64 fails every run given this flag ("unknown flag").
        if (setup.bidirectional && setup.options.createEmptyDir && !bisyncKnowsCreateEmptySrcDirs(*version))
            setup.options.createEmptyDir = false;
        if (!configPath) {
            configPath = QString();
            // An engine that has no "config/paths" would only log its refusal for every job;
            // its commands then read the configuration its environment names.
            if (mayAnswerConfigPaths(*version))
                configPath = co_await API::getConfigPath();
        }
        // The waits above may have let cancel() run; this is the last check before the command
        // goes out.
        if (*cancelled) {
            outcome.end = DryRunOutcome::End::cancelled;
            co_return outcome;
        }
        API::CoreCommandRequest request;
        request.srcFs = setup.srcFs;
        request.dstFs = setup.dstFs;
        request.options = setup.options;
        request.configPath = *configPath;
        request.bidirectional = setup.bidirectional;
        request.dryRun = true;
        if (env.jobStarting)
            env.jobStarting(int(i));
        // Counted before the wait, so a command that fails or is cancelled while under way is
        // included.
        ++outcome.commandsSent;
        const API::CoreCommandOutput answer = co_await API::runSyncJobWithCoreCommand(request);
        if (*cancelled) {
            outcome.end = DryRunOutcome::End::cancelled;
            co_return outcome;
        }
        appLogDebug(answer.output);
        DryRunResult result = collectDryRunResult(answer.output.trimmed(), env.darkTheme);
        // Tested before answer.succeeded: when a failed command also logged an error, the caller
        // gets the whole log instead of a single line of text.
        if (result.error) {
            outcome.end = DryRunOutcome::End::errorLog;
            outcome.errorResult = std::move(result);
            co_return outcome;
        }
        // A failed command is no report of nothing to do: no answer, or the engine's
        // closing error (a flag it refuses, a source it cannot read).
        if (!answer.succeeded) {
            outcome.end = DryRunOutcome::End::failure;
            outcome.failureText = answer.error;
            const QString plain = answer.output.trimmed();
            // Output that starts with "{" is JSON log and unfit as a message. Otherwise its first
            // line leads and the engine's error follows in brackets: "bad flag" and "exit 1" give
            // "bad flag (exit 1)".
            if (!plain.isEmpty() && !plain.startsWith(QLatin1Char('{'))) {
                const QString firstLine = plain.section(QLatin1Char('\n'), 0, 0).trimmed();
                if (!firstLine.isEmpty())
                    outcome.failureText = firstLine + QStringLiteral(" (") + answer.error + QLatin1Char(')');
            }
            co_return outcome;
        }
        // The two lists grow together, so results[i] and setups[i] belong to the same job.
        outcome.results.append(std::move(result));
        outcome.setups.append(std::move(setup));
    }
    outcome.end = DryRunOutcome::End::report;
    co_return outcome;
}
