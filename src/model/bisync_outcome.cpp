/*
 * Reads the engine's log of a two-way run line by line and works out how the run ended. Each line,
 * JSON or text, is first reduced to a level and a message, and the same tests then run on that
 * message. What they find is gathered over the whole log, and the kind is chosen only after the
 * last line, because one log can hold several findings.
 */
#include "model/bisync_outcome.h"

#include "l10n/localization_notifier.h"
#include "util/json.h"

#include <QRegularExpression>

namespace
{

// A missing key or a value that is not a number gives nullopt, so an absent count stays distinct
// from 0. A fraction is cut off: 12.0 and 12.9 both give 12.
std::optional<qint64> integerAt(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number())
        return std::nullopt;
    return it->is_number_float() ? qint64(it->get<double>()) : it->get<qint64>();
}

} // namespace

BisyncOutcome BisyncOutcome::read(const QString &log)
{
    // "2026/12/16 19:58:05 ERROR : Safety abort: …"; an engine started with
    // --log-format may add microseconds or leave the date out.
    static const QRegularExpression textLine(
        QStringLiteral("^(?:\\d{4}/\\d\\d/\\d\\d )?(?:\\d\\d:\\d\\d:\\d\\d(?:\\.\\d+)? )?"
                       "(EMERGENCY|ALERT|CRITICAL|ERROR|WARNING|NOTICE|INFO|DEBUG)\\s*: ?(.*)$"));
    // The engine's last word on a command line that failed, outside its log levels.
    static const QRegularExpression fatalLine(
        QStringLiteral("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d(?:\\.\\d+)? (Failed to .*)$"));
    // For "too many deletes (>50%, 3 of 5) on Path1" the captures are 50, 3, 5 and 1. The quoted
    // folder after it is optional, and sidePath stays empty without it.
    static const QRegularExpression safety(
        QStringLiteral("too many deletes \\(>(\\d+)%, (\\d+) of (\\d+)\\) on Path([12])(?: \"([^\"]*)\")?"));

    // "- WARNING  New or changed in both paths        - name", the name quoted when it
    // holds anything Go would escape.
    static const QRegularExpression bothPaths(QStringLiteral("^- *WARNING +New or changed in both paths +- (.*)$"));
    static const QRegularExpression priorLock(QStringLiteral("prior lock file found: (.*)$"));

    BisyncOutcome outcome;
    // Kept apart from outcome.errors, as these lines count only when the log has no error line of
    // its own.
    QStringList fatal;
    bool mustResync = false;
    const QStringList lines = log.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        QString level;
        QString message;
        if (line.startsWith(QLatin1Char('{'))) {
            Json object;
            try {
                object = json::parse(line.toUtf8());
            } catch (const DecodeError &) {
                // A line that starts with "{" but does not parse, such as one cut short, is
                // dropped without ending the read.
                continue;
            }
            if (!object.is_object())
                continue;
            if (const auto stats = object.find("stats"); stats != object.end() && stats->is_object()) {
                // Each statistics line overwrites the one before, so the last one stands; a key it
                // lacks resets that count to nullopt.
                outcome.bytes = integerAt(*stats, "bytes");
                outcome.files = integerAt(*stats, "totalTransfers");
            }
            level = json::textOrEmpty(object, "level").toUpper();
            message = json::textOrEmpty(object, "msg");
            // The text log writes the object in front: "Safety abort: too many deletes …".
            const QString about = json::textOrEmpty(object, "object");
            if (!about.isEmpty() && !message.isEmpty())
                message = about + QStringLiteral(": ") + message;
        } else if (const QRegularExpressionMatch m = textLine.match(line); m.hasMatch()) {
            level = m.captured(1);
            message = m.captured(2).trimmed();
        } else if (const QRegularExpressionMatch f = fatalLine.match(line); f.hasMatch()) {
            fatal.append(f.captured(1));
            if (const QRegularExpressionMatch lock = priorLock.match(f.captured(1));
                lock.hasMatch() && outcome.lockFile.isEmpty())
                outcome.lockFile = lock.captured(1).trimmed();
            // A fatal line has no level, and its lock file was looked for just above, so the tests
            // below are skipped.
            continue;
        } else {
            continue;
        }
        if (message.contains(QLatin1String("Must run --resync to recover")))
            mustResync = true;
        // Tested before the level filter, because these lines are warnings and the filter would
        // drop them.
        if (const QRegularExpressionMatch both = bothPaths.match(message); both.hasMatch()) {
            QString name = both.captured(1).trimmed();
            // The size check keeps a name that is a single quote character, which both starts and
            // ends with one. Only \" is turned back into a quote; other escapes stay as written.
            if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
                name = name.mid(1, name.size() - 2).replace(QStringLiteral("\\\""), QStringLiteral("\""));
            outcome.changedOnBoth.append(name);
            continue;
        }
        if (const QRegularExpressionMatch lock = priorLock.match(message);
            lock.hasMatch() && outcome.lockFile.isEmpty())
            outcome.lockFile = lock.captured(1).trimmed();
        // The resync and lock tests above accept any level; from here on only error levels count.
        if (level != QLatin1String("ERROR") && level != QLatin1String("CRITICAL") && level != QLatin1String("ALERT")
            && level != QLatin1String("EMERGENCY"))
            continue;
        outcome.errors.append(message);
        // Side 0 doubles as "no safety abort seen yet", so the first such line fills the fields
        // and later ones only add to the errors.
        if (const QRegularExpressionMatch s = safety.match(message); s.hasMatch() && outcome.side == 0) {
            outcome.limitPercent = s.captured(1).toInt();
            outcome.deletes = s.captured(2).toLongLong();
            outcome.total = s.captured(3).toLongLong();
            outcome.side = s.captured(4).toInt();
            outcome.sidePath = s.captured(5);
        }
    }
    if (outcome.errors.isEmpty())
        outcome.errors = fatal;
    // The order is the precedence: a log with both a safety abort and the call for a resync gives
    // resyncNeeded, and a lock file outranks the deletion limit. The general failure comes last,
    // since the cases above usually leave error lines too.
    if (mustResync)
        outcome.kind = Kind::resyncNeeded;
    else if (!outcome.lockFile.isEmpty())
        outcome.kind = Kind::locked;
    else if (outcome.side != 0)
        outcome.kind = Kind::safetyAbort;
    else if (!outcome.errors.isEmpty())
        outcome.kind = Kind::failed;
    return outcome;
}

QString changedOnBothNote(const QStringList &names)
{
    if (names.isEmpty())
        return QString();
    return localizationProvider().value()->bothSidesChanged(names.size(), names.join(QStringLiteral(", ")));
}
