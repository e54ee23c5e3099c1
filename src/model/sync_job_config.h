#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

// A job's configuration that cannot be used: a text that is no JSON object, a key of the
// wrong type, a required key missing, or an enabled limit the engine would refuse.
class SyncJobConfigError : public std::runtime_error
{
public:
    enum class Kind {
        format, // text() says what is wrong
        invalidMaxAge, // value() holds the typed age
        invalidMaxSize, // value() holds the typed size
        invalidMaxDepth, // value() holds the typed depth
    };
    SyncJobConfigError(Kind kind, const QString &message, const QString &value = QString())
        : std::runtime_error(message.toStdString())
        , m_kind(kind)
        , m_value(value)
    {
    }
    Kind kind() const { return m_kind; }
    QString value() const { return m_value; }
    QString text() const { return QString::fromUtf8(what()); }

private:
    Kind m_kind;
    QString m_value;
};

// The options of a saved sync job as the job's configJson column holds them: one compact
// JSON object of 21 keys in a fixed order. The members carry the editor's defaults; the
// job runner and the dry run read the same text with defaults of their own
// (SyncRunValues).
struct SyncJobConfig {
    std::optional<QString> source; // null while the editor never had a source
    QString sourcePath;
    std::optional<QString> target;
    QString targetPath;
    int syncDirection = 0; // 0 one-way, 1 bidirectional
    bool createEmptyDir = true;
    int transfers = 4;
    int multiThreadStreams = 4;
    int numEqualityCheckers = 8;
    bool resyncEnabled = false;
    bool checkSumEnabled = false;
    bool forceSync = false;
    int retries = 3;
    // The three limits as typed, kept while their flag is off so the editor shows them again.
    QString maxSize; // megabytes
    bool maxSizeEnabled = false;
    QString maxAge; // "2y30d12h30m45s"
    bool maxAgeEnabled = false;
    QString maxDepth;
    bool maxDepthEnabled = false;
    QStringList excludeRules; // the user's own patterns, checked or not
    QStringList excludeRulesEnabled; // the patterns in force

    // The 21 keys in order, compact.
    QString toConfigJson() const;
    // The editor's reading: a missing or null key keeps the default above (an empty text
    // for the four endpoint keys). Throws SyncJobConfigError (format) for a text that is
    // no JSON object or a key of another type.
    static SyncJobConfig fromConfigJson(const QString &text);

    friend bool operator==(const SyncJobConfig &, const SyncJobConfig &) = default;
};

// Which program part reads a stored configuration: their defaults differ, and each
// requires other keys.
enum class SyncConfigReader {
    runner, // "createEmptyDir" required; 0 multi-thread streams and 3 retries by default
    dryRun, // "excludeRulesEnabled" required, and an enabled age or size limit's text
};

// What one run takes of a job's configuration, read once when the run starts.
struct SyncRunValues {
    bool createEmptyDir = false;
    int transfers = 4;
    int multiThreadStreams = 4;
    int checkers = 8;
    int retries = 1;
    bool resync = false;
    bool checkSum = false;
    bool force = false;
    QStringList excludeRules; // "excludeRulesEnabled"
    // Only while their flag is on; the texts as stored.
    std::optional<QString> maxAge;
    std::optional<QString> maxDepth;
    std::optional<QString> maxSize;

    // Throws SyncJobConfigError (format) for a text that is no JSON object, a key of the
    // wrong type or a key that `reader` requires.
    static SyncRunValues read(const QString &configJson, SyncConfigReader reader);
    // The enabled limits in the forms every engine takes (engineDuration, engineSize,
    // engineDepth). Throws SyncJobConfigError (invalidMaxAge, invalidMaxSize or
    // invalidMaxDepth) for the first one the engine would refuse.
    SyncRunValues withEngineLimits() const;

    friend bool operator==(const SyncRunValues &, const SyncRunValues &) = default;
};

// A typed maximum age in the one form every engine accepts for "MaxAge" and "--max-age":
// whole hours, minutes and seconds ("2y30d12h30m45s" → "18252h30m45s", with y = 365 days
// and d = 24 hours). rclone 1.60 refuses mixed forms such as "1d12h". nullopt for a text
// that is no sequence of whole numbers each followed by y, d, h, m or s, or that is
// longer than the engine can hold (about 292 years).
std::optional<QString> engineDuration(const QString &typed);

// A typed maximum size in megabytes as the engine takes it before its "M": a number
// without sign or blanks ("100", "1.5"); surrounding white space is dropped. nullopt for
// anything else, an empty text included ("abcM" and "M" fail the engine's start).
std::optional<QString> engineSize(const QString &typed);
// A typed maximum depth: a whole number, -1 (the engine's "no limit") or more.
std::optional<qint64> engineDepth(const QString &typed);
