/*
 * Carries the values of a job editor from their set-up to finished job records. Set-up fills the
 * members from two explorer panes or from a stored job; in the second case loadJobData runs the
 * loading steps in a fixed order, and its reads of child jobs are the one use of the database
 * here. Numbers live as text in their fields until buildConfigJson parses them into the options
 * and gives the configuration text. That text is then passed to savedJobGroup, runRecords or
 * dryRunRecords, which build on baseRecord and leave the state unchanged.
 */
#include "controller/add_job_state.h"

#include "db/database.h"
#include "model/sync_job_config.h"
#include "util/app_log.h"
#include "util/engine_paths.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>

namespace
{

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Local time 2024-05-01 09:30:00 gives "Job_2024-05-01_09-30-00"; the hyphens in the time matter
// because isJobNameCharacter accepts no colon.
QString generatedJobName(const QDateTime &now)
{
    return QStringLiteral("Job_") + now.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
}

// The exception carries the field and its text as typed, so that the caller can tell which of the
// four inputs stopped the write.
int parsedField(const QString &text, NumberFieldError::Field field)
{
    const std::optional<int> value = AddJobState::wholeNumber(text);
    if (!value)
        throw NumberFieldError(field, text);
    return *value;
}

// The ids of a stored anotherAddTargetList, up to the first entry that is no id; none
// for a text that is no JSON array.
QList<qint64> idsInTargetList(const QString &text)
{
    QList<qint64> ids;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return ids;
    for (const QJsonValue &value : document.array()) {
        if (!value.isDouble())
            break;
        const double number = value.toDouble();
        // A number with a fraction ends the list: 3.5 becomes 3, and 3.0 differs from 3.5. So [12,
        // 13, 3.5, 14] yields 12 and 13, and 14 is not reached.
        if (number != double(qint64(number)))
            break;
        ids.append(qint64(number));
    }
    return ids;
}

} // namespace

AddJobState::AddJobState(
    SyncJobDlgType dlgType, std::optional<Job> job, std::optional<ConnectionInfo> currentConnection)
    : currentConnection(std::move(currentConnection))
    , m_dlgType(dlgType)
    , m_job(std::move(job))
{
    // The options still hold their defaults here, so a new job's number fields start out with
    // those; loading a stored job fills them again.
    initializeControllers();
}

void AddJobState::initializeControllers()
{
    transfersController = QString::number(options.transfers);
    multiThreadStreamsController = QString::number(options.multiThreadStreams);
    checkersController = QString::number(options.checkers);
    retriesController = QString::number(options.retries);
}

void AddJobState::initializeNewJob(const QDateTime &now)
{
    jobNameController = generatedJobName(now);
}

void AddJobState::initializeTabInfo(int viewCount, const std::array<SyncInfo, 3> &panels, int tabIndex)
{
    const int count = std::clamp(viewCount, 1, 3);
    const int current = std::clamp(tabIndex, 0, 2);
    // The next pane, wrapping at the end: with two panes, tab 1 leads to 0. With one pane and tab
    // 0 this is the current pane itself, so source and destination start out the same.
    int other = (current + 1) % count;
    // With three panes and tab 2, the first choice is pane 0; if that has no remote, (2 + 2) % 3
    // picks pane 1.
    if (count == 3 && panels[other].remoteName.isEmpty())
        other = (current + 2) % 3;
    const SyncInfo &currentTab = panels[current];
    const SyncInfo &otherTab = panels[other];
    appLogDebug(QStringLiteral("currentTab.remoteName = ") + currentTab.remoteName);
    appLogDebug(QStringLiteral("currentTab.path = ") + currentTab.path);
    appLogDebug(QStringLiteral("otherTab.remoteName = ") + otherTab.remoteName);
    appLogDebug(QStringLiteral("otherTab.path = ") + otherTab.path);
    if (!currentTab.remoteName.isEmpty())
        source = enginePaths::deleteColonInString(currentTab.remoteName);
    // A pane without a remote still gives a destination: the source's remote, combined below with
    // that pane's own path.
    if (otherTab.remoteName.isEmpty())
        target = source;
    else
        target = enginePaths::deleteColonInString(otherTab.remoteName);
    sourcePathController = enginePaths::addLeadingSlash(currentTab.path);
    targetPathController = enginePaths::addLeadingSlash(otherTab.path);
}

// Needs a stored job, which loadJobData checks first. The configuration must be read before the
// rest, since the rules and the number fields are both taken from the options it fills.
bool AddJobState::loadStoredFields()
{
    const Job &job = *m_job;
    loadConfigJson(job.configJson.value());
    // The user's own rules go back under "Others" now; their marks once the whole tree
    // is in place.
    filterSettings.restoreRules(options.excludeRules, {});
    jobNameController = job.title.valueOr(QString());
    initializeControllers();
    return true;
}

// Appends without clearing, so a second call would list the destinations twice. The id kept in
// each entry comes back out in savedJobGroup as the previous child id.
void AddJobState::applyChildJobs(const QList<Job> &children)
{
    for (const Job &child : children)
        extraDestinations.append(DestinationEntry { .remote = child.dstRemote.valueOr(QString()),
            .path = child.dstPath.valueOr(QString()),
            .jobId = child.id.value() });
}

// Runs after loadStoredFields has put the user's rules into the tree, as a mark needs its rule to
// be there. The partly checked state is derived from the marks and so comes last.
void AddJobState::restoreCheckMarks()
{
    filterSettings.checkEnabledExcludeRules(options.excludeRulesEnabled);
    filterSettings.updateIndeterminateState();
}

QCoro::Task<bool> AddJobState::loadJobData(std::shared_ptr<AddJobState> state)
{
    if (!state->m_job) {
        appLogDebug(QStringLiteral("Job is null"));
        co_return false;
    }
    QString failure;
    try {
        state->loadStoredFields();
        const std::optional<QString> &list = state->m_job->anotherAddTargetList.value();
        const QList<qint64> ids = list ? idsInTargetList(*list) : QList<qint64>();
        // Collected apart from the state: if a later read throws, no extra destination is added,
        // rather than only some of them.
        QList<Job> children;
        for (qint64 id : ids) {
            Job child = co_await Job::get(Database::instance(), id);
            // A record without an id ends the loop, so the ids after it are not read; the children
            // found before it are kept.
            if (!child.id.value())
                break;
            children.append(std::move(child));
        }
        state->applyChildJobs(children);
        state->restoreCheckMarks();
        co_return true;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    appLogDebug(QStringLiteral("Error loading job data: ") + failure);
    co_return false;
}

QString AddJobState::buildConfigJson()
{
    // All parsing works on a copy. With "8" for transfers and "x" for checkers, the throw comes
    // after the first number was parsed, yet the options still hold their old transfers.
    SyncOptions written = options;
    written.transfers = parsedField(transfersController, NumberFieldError::Field::transfers);
    written.multiThreadStreams = parsedField(multiThreadStreamsController, NumberFieldError::Field::multiThreadStreams);
    written.checkers = parsedField(checkersController, NumberFieldError::Field::checkers);
    written.retries = parsedField(retriesController, NumberFieldError::Field::retries);
    written.excludeRules = filterSettings.userRules();
    written.excludeRulesEnabled = filterSettings.getEnabledFilterRules();
    options = std::move(written);
    return SyncJobConfig { .source = source,
        .sourcePath = sourcePathController,
        .target = target,
        .targetPath = targetPathController,
        .syncDirection = syncDirection,
        .options = options }
        .toConfigJson();
}

bool AddJobState::loadConfigJson(const std::optional<QString> &text)
{
    appLogDebug(QStringLiteral("configJson: ") + text.value_or(QStringLiteral("null")));
    if (!text)
        return false;
    // The whole text is decoded before the first member is assigned, so a text that throws leaves
    // the fields as they were.
    SyncJobConfig config = SyncJobConfig::fromConfigJson(*text);
    source = std::move(config.source);
    sourcePathController = std::move(config.sourcePath);
    target = std::move(config.target);
    targetPathController = std::move(config.targetPath);
    syncDirection = config.syncDirection;
    options = std::move(config.options);
    return true;
}

// The part that parent and child rows share. Callers add the destination and the child mark, and
// where needed the connection, id or another title. Both times come from the same moment, and any
// direction other than 0 is stored as bidirectional.
Job AddJobState::baseRecord(const QString &configJson, const QDateTime &now) const
{
    Job job;
    job.title = jobNameController;
    job.type = syncDirection == 0 ? Job::kOneWaySync : Job::kBidirectionalSync;
    job.lastUpdated = timeText(now);
    job.created = timeText(now);
    job.srcRemote.set(source);
    job.srcPath = sourcePathController;
    job.configJson = configJson;
    return job;
}

SavedJobGroup AddJobState::savedJobGroup(const QString &configJson, const QDateTime &now) const
{
    const std::optional<QString> connectionName
        = currentConnection ? std::optional<QString>(currentConnection->displayName()) : std::nullopt;
    SavedJobGroup group;
    if (m_dlgType == SyncJobDlgType::edit && m_job)
        group.storedId = m_job->id.value();
    for (const DestinationEntry &entry : extraDestinations) {
        Job child = baseRecord(configJson, now);
        child.dstRemote = entry.remote;
        child.dstPath = entry.path;
        child.isChildJob = QStringLiteral("true");
        child.connectionName.set(connectionName);
        group.children.append(std::move(child));
        // Grows in step with the children, so equal indexes belong together. A destination loaded
        // from job 12 followed by one just added gives 12 and then no id.
        group.previousChildIds.append(entry.jobId);
    }
    group.parent = baseRecord(configJson, now);
    group.parent.dstRemote.set(target);
    group.parent.dstPath = targetPathController;
    group.parent.isChildJob = QStringLiteral("false");
    group.parent.connectionName.set(connectionName);
    return group;
}

JobRunRecords AddJobState::dryRunRecords(const QString &configJson, const QDateTime &now) const
{
    JobRunRecords records;
    records.parent = baseRecord(configJson, now);
    records.parent.dstRemote.set(target);
    records.parent.dstPath = targetPathController;
    records.parent.isChildJob = QStringLiteral("false");
    for (const DestinationEntry &entry : extraDestinations) {
        Job child = baseRecord(configJson, now);
        child.dstRemote = entry.remote;
        child.dstPath = entry.path;
        child.isChildJob = QStringLiteral("true");
        records.children.append(std::move(child));
    }
    return records;
}

JobRunRecords AddJobState::runRecords(const QString &configJson, const QDateTime &now) const
{
    // Starts from the dry-run records, so both kinds of run share destinations and configuration;
    // only id and title are replaced. The title is made once, so parent and children carry the
    // same one.
    JobRunRecords records = dryRunRecords(configJson, now);
    const QString title = generatedJobName(now);
    records.parent.id = qint64(-1);
    records.parent.title = title;
    for (Job &child : records.children) {
        child.id = qint64(-1);
        child.title = title;
    }
    return records;
}

void AddJobState::nextStep()
{
    // Stays on the last step when already there, just as previousStep stays on 1, so the step
    // remains within 1 to kStepCount.
    currentStep = std::min(currentStep + 1, kStepCount);
}

void AddJobState::previousStep()
{
    currentStep = std::max(currentStep - 1, 1);
}

// Resets the number texts only; the numbers in the options follow when buildConfigJson next parses
// them. The checksum flag has no text field and is therefore set in the options at once.
void AddJobState::restoreDefault()
{
    const SyncOptions defaults;
    transfersController = QString::number(defaults.transfers);
    multiThreadStreamsController = QString::number(defaults.multiThreadStreams);
    checkersController = QString::number(defaults.checkers);
    retriesController = QString::number(defaults.retries);
    options.checkSum = defaults.checkSum;
}

// Letters are compared by ASCII range, so "é" is refused, while isSpace also lets tabs and line
// breaks through. Characters stored as surrogate pairs fail on both halves, so no half is left
// behind.
bool AddJobState::isJobNameCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' || u == u'-'
        || u == u'(' || u == u')' || c.isSpace();
}

QString AddJobState::filteredJobName(const QString &typed)
{
    QString kept;
    kept.reserve(std::min<qsizetype>(typed.size(), kJobNameMaxLength));
    for (QChar c : typed) {
        // The limit counts kept characters, not typed ones: 100 typed characters of which 30 are
        // refused leave 70, and nothing is cut off.
        if (kept.size() >= kJobNameMaxLength)
            break;
        if (isJobNameCharacter(c))
            kept.append(c);
    }
    return kept;
}

std::optional<int> AddJobState::wholeNumber(const QString &text)
{
    bool ok = false;
    // Base 10 refuses "0x10"; an empty text, "4.5" and a value beyond the int range also give
    // none, while " 8 " gives 8 and a minus sign is accepted.
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QString AddJobState::steppedNumber(const QString &text, int delta)
{
    const std::optional<int> value = wholeNumber(text);
    if (!value)
        return text;
    // Added in 64 bits, because 2147483647 plus 1 would overflow an int.
    return QString::number(qint64(*value) + delta);
}

QString AddJobState::pickedPath(const QString &pickerPath)
{
    return QLatin1Char('/') + pickerPath;
}

QString AddJobState::timeText(const QDateTime &now)
{
    return now.toString(kTimeFormat);
}
