#pragma once

#include "model/connection_info.h"
#include "model/filter_settings.h"
#include "model/job.h"
#include "model/saved_job_group.h"
#include "model/sync_info.h"
#include "model/sync_job_dlg_type.h"
#include "model/sync_options.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <array>
#include <memory>
#include <optional>
#include <stdexcept>

// One destination of a job beyond the first.
struct DestinationEntry {
    QString remote;
    QString path;
    // The stored child job it was read from: its run history follows it to the new row.
    std::optional<qint64> jobId;

    friend bool operator==(const DestinationEntry &, const DestinationEntry &) = default;
};

// A number field of the advanced settings that holds no whole number (an empty one
// included): writing the configuration stops before anything is stored or started.
class NumberFieldError : public std::runtime_error
{
public:
    enum class Field { transfers, multiThreadStreams, checkers, retries };

    NumberFieldError(Field field, const QString &text)
        : std::runtime_error("not a whole number")
        , m_field(field)
        , m_text(text)
    {
    }
    Field field() const { return m_field; }
    QString text() const { return m_text; }

private:
    Field m_field;
    QString m_text;
};

// The records one press of Run or Dry run hands over: the parent (the first destination)
// and one child per further destination, none of them stored.
struct JobRunRecords {
    Job parent;
    QList<Job> children;
};

// The working values of one open sync-job editor, from its set-up (the explorer panes or
// the stored job) to the records its actions store, run or dry-run. The pages bind their
// widgets to these members; nothing reaches the database before a save.
class AddJobState
{
public:
    static constexpr int kStepCount = 3;
    static constexpr int kJobNameMaxLength = 80;

    AddJobState(SyncJobDlgType dlgType, std::optional<Job> job, std::optional<ConnectionInfo> currentConnection);

    SyncJobDlgType dlgType() const { return m_dlgType; }
    const std::optional<Job> &job() const { return m_job; }

    int currentStep = 1;
    std::optional<ConnectionInfo> currentConnection;
    QString jobNameController;
    std::optional<QString> source;
    std::optional<QString> target;
    QString sourcePathController;
    QString targetPathController;
    QList<DestinationEntry> extraDestinations;
    int syncDirection = 0; // 0 one-way, 1 bidirectional
    // The job's options; the widgets bind to them. Their four numbers and two rule lists
    // are those of the number fields and the tree below as last written or loaded.
    SyncOptions options;
    // The number fields of step 2, parsed into the options when the configuration is
    // written.
    QString transfersController;
    QString multiThreadStreamsController;
    QString checkersController;
    QString retriesController;
    // The rule field and the exclude-rule tree of step 3.
    FilterSettings filterSettings;

    // The four number fields get the text of the options' numbers.
    void initializeControllers();
    // "Job_" and the local time as "yyyy-MM-dd_HH-mm-ss".
    void initializeNewJob(const QDateTime &now);
    // Source from pane `tabIndex`, destination from the next pane (with three panes the
    // one after when the next was never browsed); `viewCount` is the pane count, 1 to 3.
    void initializeTabInfo(int viewCount, const std::array<SyncInfo, 3> &panels, int tabIndex);
    // The edit form's loading of the stored job: its configuration, name, number fields,
    // extra destinations (read from the database) and exclude-rule marks. False (logged)
    // when there is no job or something failed; the fields keep what was set until then.
    // Takes the state by pointer so that it outlives a dialog closed meanwhile.
    static QCoro::Task<bool> loadJobData(std::shared_ptr<AddJobState> state);

    // The configuration text of the fields (the 21 keys in order). Parses the number
    // fields into the options first: throws NumberFieldError, changing nothing, for one
    // that holds no whole number.
    QString buildConfigJson();
    // Sets the fields from a stored text (the editor's defaults for missing keys); false
    // for no text. Throws SyncJobConfigError for a text that is no JSON object or a key of
    // another type.
    bool loadConfigJson(const std::optional<QString> &text);

    // The rows a Save or Save to Jobs stores; the edit form replaces the stored job.
    SavedJobGroup savedJobGroup(const QString &configJson, const QDateTime &now) const;
    // Run's records: id -1, the title "Job_" and the time, no connection.
    JobRunRecords runRecords(const QString &configJson, const QDateTime &now) const;
    // Dry run's records: as stored ones, without id, connection or child list.
    JobRunRecords dryRunRecords(const QString &configJson, const QDateTime &now) const;

    void nextStep();
    void previousStep();
    // The four number fields back to the editor's defaults (4, 4, 8 and 3) and the checksum
    // off; resync and force stay as they are.
    void restoreDefault();
    // Bidirection is for one destination only, and extra destinations for one-way jobs.
    bool bidirectionAllowed() const { return extraDestinations.isEmpty(); }
    bool addDestinationAllowed() const { return syncDirection == 0; }

    // What the job name field keeps of a typed or pasted text: letters a-z and A-Z,
    // digits, "_", "-", white space and parentheses, at most 80 of them.
    static QString filteredJobName(const QString &typed);
    static bool isJobNameCharacter(QChar c);
    // A field's whole number (surrounding white space allowed), or none.
    static std::optional<int> wholeNumber(const QString &text);
    // The field's number plus `delta` as text; a text that is no whole number unchanged.
    static QString steppedNumber(const QString &text, int delta);
    // "/" and the path a folder picker returned (which has no leading "/").
    static QString pickedPath(const QString &pickerPath);
    // Local time as the job table stores it.
    static QString timeText(const QDateTime &now);

private:
    Job baseRecord(const QString &configJson, const QDateTime &now) const;
    // Steps of loadJobData before the child jobs are read; false when loading ends.
    bool loadStoredFields();
    void applyChildJobs(const QList<Job> &children);
    void restoreCheckMarks();

    SyncJobDlgType m_dlgType;
    std::optional<Job> m_job;
};
