#include "model/sync_options.h"

#include "model/sync_job_config_error.h"

#include <QDate>
#include <QRegularExpression>

#include <cmath>
#include <limits>

std::optional<QString> engineSize(const QString &typed)
{
    static const QRegularExpression number(QStringLiteral("^(?:[0-9]{1,15}(?:\\.[0-9]{1,15})?|\\.[0-9]{1,15})$"));
    const QString text = typed.trimmed();
    if (!number.match(text).hasMatch())
        return std::nullopt;
    return text;
}

std::optional<qint64> engineDepth(const QString &typed)
{
    bool ok = false;
    const qint64 depth = typed.trimmed().toLongLong(&ok);
    if (!ok || depth < -1)
        return std::nullopt;
    return depth;
}

namespace
{

// The engine keeps durations in 64-bit nanoseconds.
constexpr long double kMaxNanoseconds = 9223372036854775807.0L;

// Go's time.ParseDuration, which the engine tries first: signed, units ns to h, fractions
// allowed ("1.5h", "12h30m45s", "-90m"); a bare "0" too.
bool isGoDuration(const QString &text)
{
    static const QRegularExpression whole(
        QStringLiteral("^[-+]?(?:(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:ns|us|\u00b5s|\u03bcs|ms|s|m|h))+$"));
    static const QRegularExpression part(
        QStringLiteral("([0-9]+\\.?[0-9]*|\\.[0-9]+)(ns|us|\u00b5s|\u03bcs|ms|s|m|h)"));
    if (QRegularExpression(QStringLiteral("^[-+]?0$")).match(text).hasMatch())
        return true;
    if (!whole.match(text).hasMatch())
        return false;
    long double nanoseconds = 0;
    for (auto it = part.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString unit = m.captured(2);
        long double scale = 1;
        if (unit == QLatin1String("h"))
            scale = 3600e9L;
        else if (unit == QLatin1String("m"))
            scale = 60e9L;
        else if (unit == QLatin1String("s"))
            scale = 1e9L;
        else if (unit == QLatin1String("ms"))
            scale = 1e6L;
        else if (unit != QLatin1String("ns"))
            scale = 1e3L;
        nanoseconds += m.captured(1).toDouble() * scale;
        if (nanoseconds > kMaxNanoseconds)
            return false;
    }
    return true;
}

// The engine's own suffixes next: a decimal number of days (d), weeks (w), months of 30 days
// (M) or years of 365 days (y), or of seconds without a suffix ("1.5d", "1M", "100").
// Go's float reader also takes "inf", "nan" and hexadecimal forms; no limit means anything
// with those, so they are left out.
bool isSuffixedAge(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[-+]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][-+]?[0-9]+)?$"));
    long double seconds = 1;
    QString digits = text;
    if (!text.isEmpty()) {
        switch (text.back().toLatin1()) {
        case 'd': seconds = 86400; break;
        case 'w': seconds = 7 * 86400; break;
        case 'M': seconds = 30 * 86400; break;
        case 'y': seconds = 365 * 86400; break;
        default: break;
        }
        if (seconds != 1)
            digits.chop(1);
    }
    if (!number.match(digits).hasMatch())
        return false;
    bool ok = false;
    const double value = digits.toDouble(&ok);
    return ok && std::fabs(static_cast<long double>(value) * seconds * 1e9L) <= kMaxNanoseconds;
}

// Last the engine reads a date, in the engine host's local time unless it carries a zone:
// "2006-01-02", "2006-01-02 15:04:05", "2006-01-02T15:04:05" or RFC 3339 with "Z" or an
// offset. As in Go, seconds may carry a fraction even where the form shows none.
bool isEngineDate(const QString &text)
{
    static const QRegularExpression date(
        QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})"
                       "(?:([T ])([0-9]{2}):([0-9]{2}):([0-9]{2})(?:[.,][0-9]+)?(Z|[-+]([0-9]{2}):([0-9]{2}))?)?$"));
    const QRegularExpressionMatch m = date.match(text);
    if (!m.hasMatch())
        return false;
    if (!QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()).isValid())
        return false;
    if (m.captured(4).isEmpty())
        return true;
    // A zone belongs to the RFC 3339 form alone, whose separator is "T".
    if (!m.captured(8).isEmpty() && m.captured(4) != QLatin1String("T"))
        return false;
    if (m.captured(5).toInt() > 23 || m.captured(6).toInt() > 59 || m.captured(7).toInt() > 59)
        return false;
    return m.captured(9).isEmpty() || (m.captured(9).toInt() < 24 && m.captured(10).toInt() < 60);
}

} // namespace

std::optional<QString> engineDuration(const QString &typed)
{
    static const QRegularExpression wholeUnits(QStringLiteral("^(?:[0-9]{1,9}[ydhms])+$"));
    static const QRegularExpression part(QStringLiteral("([0-9]{1,9})([ydhms])"));
    constexpr qint64 kMaxSeconds = std::numeric_limits<qint64>::max() / 1000000000;
    const QString text = typed.trimmed();
    if (text.size() > 64)
        return std::nullopt;
    if (wholeUnits.match(text).hasMatch()) {
        // Whole years, days, hours, minutes and seconds, as the editor's example writes them:
        // rclone 1.60 reads one suffix of y or d at a time ("1d12h" fails its start), so they
        // go as hours, minutes and seconds, which every engine reads.
        qint64 seconds = 0;
        for (auto it = part.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const qint64 n = m.captured(1).toLongLong();
            switch (m.captured(2).at(0).toLatin1()) {
            case 'y': seconds += n * 365 * 86400; break;
            case 'd': seconds += n * 86400; break;
            case 'h': seconds += n * 3600; break;
            case 'm': seconds += n * 60; break;
            default: seconds += n; break;
            }
            if (seconds > kMaxSeconds)
                return std::nullopt;
        }
        return QStringLiteral("%1h%2m%3s").arg(seconds / 3600).arg(seconds / 60 % 60).arg(seconds % 60);
    }
    // Everything else goes as typed when the engine reads it, in the engine's own order.
    if (text == QLatin1String("off") || isGoDuration(text) || isSuffixedAge(text) || isEngineDate(text))
        return text;
    return std::nullopt;
}

namespace
{

// The limit's text in the engine's form, when it applies; `form` gives nullopt for a text
// the engine would refuse.
template <typename Form>
void toEngineForm(SyncOptions::Limit &limit, Form form, SyncJobConfigError::Kind kind, const char *refusal)
{
    if (!limit.enabled)
        return;
    const std::optional<QString> engine = form(limit.text);
    if (!engine)
        throw SyncJobConfigError(kind, QString::fromLatin1(refusal).arg(limit.text), limit.text);
    limit.text = *engine;
}

std::optional<QString> depthForm(const QString &typed)
{
    const std::optional<qint64> depth = engineDepth(typed);
    return depth ? std::optional<QString>(QString::number(*depth)) : std::nullopt;
}

} // namespace

SyncOptions SyncOptions::withEngineLimits() const
{
    using Kind = SyncJobConfigError::Kind;
    SyncOptions out = *this;
    // Every engine takes whole hours, minutes and seconds; 1.60 refuses "1d12h".
    toEngineForm(out.maxAge, engineDuration, Kind::invalidMaxAge, "the maximum age '%1' is no duration");
    toEngineForm(out.maxSize, engineSize, Kind::invalidMaxSize, "the maximum size '%1' is no number of megabytes");
    toEngineForm(out.maxDepth, depthForm, Kind::invalidMaxDepth, "the maximum depth '%1' is no whole number");
    return out;
}
