#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// How a two-way run ended, as the engine's log of it says: the JSON log of its command line
// ("core/command" "bisync") or the text log that "sync/bisync" answers in its output. The
// engine's job status names only the last error ("too many deletes", "bisync aborted");
// the log says why and what to do.
struct BisyncOutcome {
    enum class Kind {
        none, // the log names no failure
        // The deletion limit stopped the run before it changed anything; its listings are
        // kept, so a resync is never needed after it (and would bring deleted files back).
        safetyAbort,
        // The engine lost track of the pair ("Must run --resync to recover").
        resyncNeeded,
        // A lock file of the pair was there before the run ("prior lock file found"): a run
        // still going, or one that did not end and left it behind.
        locked,
        failed, // any other error
    };
    Kind kind = Kind::none;
    // The engine's error lines in log order, each as it wrote it ("Safety abort: too many
    // deletes (>50%, 3 of 5) on Path1 …").
    QStringList errors;

    // For safetyAbort: `deletes` of `total` files would have gone on side 1 (Path1, the
    // job's source) or 2 (Path2, its destination), more than `limitPercent`.
    qint64 deletes = 0;
    qint64 total = 0;
    int limitPercent = 0;
    int side = 0;
    QString sidePath; // the side's folder as the engine named it

    // Files changed on both sides since the last run, which the engine kept on both sides
    // as "name..path1" and "name..path2", in log order.
    QStringList changedOnBoth;
    // For locked: the lock file's path on the engine's host, as the engine named it.
    QString lockFile;

    // The run's last statistics line, when the log has one: its bytes and its files
    // ("totalTransfers").
    std::optional<qint64> bytes;
    std::optional<qint64> files;

    // Reads both log forms; lines it cannot read are passed over.
    static BisyncOutcome read(const QString &log);
    // The errors, one a line.
    QString reason() const { return errors.join(QLatin1Char('\n')); }
};

// What the user is told of files changed on both sides, in the current language: the run's
// Completed row and its history entry say the same. Empty when there were none.
QString changedOnBothNote(const QStringList &names);
