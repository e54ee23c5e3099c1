#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The options of a saved sync job, each under one name: what the editor edits, what the
// job's configJson text stores (SyncJobConfig) and what a run sends the engine. The
// initialisers are the editor's defaults; the job runner and the dry run read a stored
// text with defaults of their own (SyncConfigReader).
struct SyncOptions {
    // A limit on what a run transfers. The text is kept as typed while the limit is off, so
    // that the editor shows it again; only a run decides whether it applies.
    struct Limit {
        QString text;
        bool enabled = false;

        // The text while the limit applies.
        std::optional<QString> applied() const { return enabled ? std::optional<QString>(text) : std::nullopt; }

        friend bool operator==(const Limit &, const Limit &) = default;
    };

    bool createEmptyDir = true; // create the source's empty folders on the destination
    int transfers = 4;
    int multiThreadStreams = 4;
    int checkers = 8; // parallel equality checkers
    int retries = 3;
    bool resync = false; // bidirectional only
    bool checkSum = false;
    bool force = false; // bidirectional only
    Limit maxSize; // megabytes
    Limit maxAge; // "2y30d12h30m45s"
    Limit maxDepth; // digits
    QStringList excludeRules; // the user's own patterns, checked or not
    QStringList excludeRulesEnabled; // the patterns in force, sent to the engine

    // The applied limits in the forms every engine takes (engineDuration, engineSize,
    // engineDepth). Throws SyncJobConfigError (invalidMaxAge, invalidMaxSize or
    // invalidMaxDepth) for the first one the engine would refuse.
    SyncOptions withEngineLimits() const;

    friend bool operator==(const SyncOptions &, const SyncOptions &) = default;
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
