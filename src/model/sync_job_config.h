#pragma once

#include "model/sync_options.h"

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

// How one program part reads a stored configuration: the editor, the job runner and the
// dry run each take other defaults for a missing key (or null), and require or leave
// unread other keys.
struct SyncConfigReader {
    // What a limit's stored text is to the reader.
    enum class LimitText {
        kept, // read whatever its flag says, a missing one empty: the editor shows it again
        noLimit, // read only while its flag is on; a missing one means no limit
        required, // read only while its flag is on; a missing one fails the reading
    };

    SyncOptions defaults; // of the keys it reads
    // "source", "sourcePath", "target", "targetPath" and "syncDirection"; a run takes its
    // endpoints and direction from the job's columns instead.
    bool readsEndpoints = false;
    bool createEmptyDirRequired = false;
    bool readsUserRules = false; // "excludeRules"
    bool excludeRulesEnabledRequired = false;
    LimitText maxSizeText = LimitText::noLimit;
    LimitText maxAgeText = LimitText::noLimit;
    LimitText maxDepthText = LimitText::noLimit;

    static const SyncConfigReader editor;
    // "createEmptyDir" required; 0 multi-thread streams and 3 retries by default.
    static const SyncConfigReader runner;
    // "excludeRulesEnabled" required, and an enabled age or size limit's text; 1 retry.
    static const SyncConfigReader dryRun;
};

// A saved sync job's configJson column: one compact JSON object of 21 keys in a fixed
// order, the endpoints (which serve the editor alone) and the options.
struct SyncJobConfig {
    std::optional<QString> source; // null while the editor never had a source
    QString sourcePath;
    std::optional<QString> target;
    QString targetPath;
    int syncDirection = 0; // 0 one-way, 1 bidirectional
    SyncOptions options;

    // The 21 keys in order, compact.
    QString toConfigJson() const;
    // The text as `reader` reads it: a missing or null key takes its default (an empty text
    // for the editor's four endpoint keys); what it does not read keeps the initialisers
    // above. Throws SyncJobConfigError (format) for a text that is no JSON object, a key of
    // another type or a key that `reader` requires.
    static SyncJobConfig fromConfigJson(const QString &text, const SyncConfigReader &reader = SyncConfigReader::editor);

    friend bool operator==(const SyncJobConfig &, const SyncJobConfig &) = default;
};

// A typed maximum age in a form the engine reads for "MaxAge" and "--max-age", white space
// around it dropped. Whole years, days, hours, minutes and seconds in any mix go as hours,
// minutes and seconds ("2y30d12h30m45s" → "18252h30m45s", y = 365 days, d = 24 hours),
// which every engine reads, although rclone 1.60 itself refuses "1d12h". Anything else goes
// as typed when rclone's own duration reader takes it: a Go duration ("1.5h", "12h30m45s"),
// one decimal number with d, w, M (30 days), y or no suffix (seconds), a date
// ("2026-01-01", "2026-01-01 08:00:00", RFC 3339) or "off". nullopt for the rest, and for
// an age longer than the engine can hold (about 292 years).
std::optional<QString> engineDuration(const QString &typed);

// A typed maximum size in megabytes as the engine takes it before its "M": a number
// without sign or blanks ("100", "1.5"); surrounding white space is dropped. nullopt for
// anything else, an empty text included ("abcM" and "M" fail the engine's start).
std::optional<QString> engineSize(const QString &typed);
// A typed maximum depth: a whole number, -1 (the engine's "no limit") or more.
std::optional<qint64> engineDepth(const QString &typed);
