/*
 * Converts finished-transfer records to and from JSON, gives them a text form and a hash, and
 * works out how long a transfer took. The two times stay as received text and are parsed on
 * request. getTransferTime reads both through parseIsoMicros, which tries the strict
 * parseEngineForm first and a regular expression second, then passes their difference to
 * formatDuration. Unreadable times come back as an empty optional, which ends as an empty text.
 */
#include "model/transferred_item.h"

#include "util/json.h"
#include "util/record_text.h"

#include <QDate>
#include <QHashFunctions>
#include <QRegularExpression>

namespace timetext
{

namespace
{

// The engine's own form, "2024-03-05T14:07:09.123456789Z" (a fraction of any length, "Z"
// or an offset), read without a regular expression: a completed list of 10,000 transfers
// reads 20,000 of them. Anything else is left to the general reading.
std::optional<qint64> parseEngineForm(QStringView t)
{
    const auto digit = [&t](qsizetype i) { return i < t.size() && t[i] >= u'0' && t[i] <= u'9'; };
    // Does no checking of its own, so the positions must have passed `digit` first.
    const auto number = [&t](qsizetype from, qsizetype count) {
        int v = 0;
        for (qsizetype i = from; i < from + count; ++i)
            v = v * 10 + (t[i].unicode() - u'0');
        return v;
    };
    // The length test must come first, as it keeps the fixed indexes in range. 20 is the 19
    // characters up to the seconds plus at least one more, so t[19] below exists too.
    if (t.size() < 20 || t[4] != u'-' || t[7] != u'-' || t[10] != u'T' || t[13] != u':' || t[16] != u':')
        return std::nullopt;
    for (qsizetype i : { 0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18 })
        if (!digit(i))
            return std::nullopt;
    qsizetype i = 19;
    qint64 micros = 0;
    if (t[i] == u'.') {
        ++i;
        int used = 0;
        while (digit(i)) {
            // Digits past the sixth are skipped, not rounded: ".123456789" gives 123456.
            if (used < 6) {
                micros = micros * 10 + (t[i].unicode() - u'0');
                ++used;
            }
            ++i;
        }
        if (used == 0)
            return std::nullopt;
        // Scales a short fraction up to microseconds: ".5" becomes 500000.
        for (; used < 6; ++used)
            micros *= 10;
    }
    int offsetSeconds = 0;
    // Both forms must end exactly at the end of the text. With no zone at all neither matches, and
    // the general reading takes over.
    if (i + 1 == t.size() && t[i] == u'Z') {
        // UTC
    } else if (i + 6 == t.size() && (t[i] == u'+' || t[i] == u'-') && digit(i + 1) && digit(i + 2) && t[i + 3] == u':'
        && digit(i + 4) && digit(i + 5)) {
        // "+01:30" gives 5400, which is subtracted below because local time east of UTC is ahead
        // of it.
        offsetSeconds = (t[i] == u'-' ? -1 : 1) * (number(i + 1, 2) * 3600 + number(i + 4, 2) * 60);
    } else {
        return std::nullopt;
    }
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    // Second 60 is let through for leap seconds and counts as the first second of the next minute.
    if (!date.isValid() || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    const qint64 seconds = (date.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * 86400 + hour * 3600 + minute * 60
        + second - offsetSeconds;
    return seconds * 1000000 + micros;
}

} // namespace

std::optional<qint64> parseIsoMicros(const QString &text)
{
    if (const std::optional<qint64> fast = parseEngineForm(text))
        return fast;
    // Wider than the engine's form: a space for "T", a comma before the fraction, "z", "+0100",
    // "+01" or no zone. Static, so the pattern is built once.
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})[T ](\\d{2}):(\\d{2}):(\\d{2})(?:[.,](\\d+))?\\s*(Z|z|[+-]\\d{2}(?::?\\d{2})?)?$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const int hour = m.captured(4).toInt(), minute = m.captured(5).toInt(), second = m.captured(6).toInt();
    if (!date.isValid() || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    // Pads and cuts to six digits in one step: "5" becomes "500000", and a missing fraction
    // "000000".
    const QString fraction = (m.captured(7) + QStringLiteral("000000")).left(6);
    qint64 seconds
        = (date.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * 86400 + hour * 3600 + minute * 60 + second;
    const QString zone = m.captured(8);
    if (!zone.isEmpty() && zone != QLatin1String("Z") && zone != QLatin1String("z")) {
        // Without the colon the hours are at 1 and the minutes at 3. "+01" has only three
        // characters, so its minutes are 0.
        const QString digits = QString(zone).remove(QLatin1Char(':'));
        const int sign = digits.startsWith(QLatin1Char('-')) ? -1 : 1;
        const int zoneHours = digits.mid(1, 2).toInt();
        const int zoneMinutes = digits.size() > 3 ? digits.mid(3, 2).toInt() : 0;
        seconds -= sign * (zoneHours * 3600 + zoneMinutes * 60);
    }
    return seconds * 1000000 + fraction.toLongLong();
}

QString formatDuration(qint64 micros)
{
    const qint64 totalSeconds = micros / 1000000; // truncates toward zero
    const qint64 totalMinutes = totalSeconds / 60;
    const qint64 hours = totalMinutes / 60;
    const qint64 minutes = totalMinutes - hours * 60;
    const qint64 seconds = totalSeconds - totalMinutes * 60;
    // Each part carries its own sign, since an end before the start gives a negative duration: -65
    // seconds reads "00:-01:-05".
    auto two = [](qint64 v) {
        const QString digits = QString::number(v < 0 ? -v : v).rightJustified(2, QLatin1Char('0'));
        return v < 0 ? QLatin1Char('-') + digits : digits;
    };
    return two(hours) + QLatin1Char(':') + two(minutes) + QLatin1Char(':') + two(seconds);
}

} // namespace timetext

TransferredItem TransferredItem::decode(const Json &o)
{
    json::requireObject(o, QStringLiteral("TransferredItem"));
    TransferredItem t;
    t.error = json::optText(o, "error");
    t.name = json::optText(o, "name");
    t.size = json::optInteger(o, "size");
    t.bytes = json::optInteger(o, "bytes");
    t.checked = json::optBool(o, "checked");
    t.started_at = json::optText(o, "started_at");
    t.completed_at = json::optText(o, "completed_at");
    t.group = json::optText(o, "group");
    return t;
}

std::optional<TransferredItem> TransferredItem::fromJson(const Json &object, QString *error)
{
    // Turns only DecodeError into an empty result; other exceptions pass through. `error` is
    // written on failure alone.
    try {
        return decode(object);
    } catch (const DecodeError &e) {
        if (error)
            *error = e.text();
        return std::nullopt;
    }
}

Json TransferredItem::toJson() const
{
    Json o = Json::object();
    o["error"] = json::orNull(error);
    o["name"] = json::orNull(name);
    o["size"] = json::orNull(size);
    o["bytes"] = json::orNull(bytes);
    o["checked"] = json::orNull(checked);
    o["started_at"] = json::orNull(started_at);
    o["completed_at"] = json::orNull(completed_at);
    o["group"] = json::orNull(group);
    return o;
}

QString TransferredItem::toString() const
{
    return RecordText(QStringLiteral("TransferredItem"))
        .add("error", error)
        .add("name", name)
        .add("size", size)
        .add("bytes", bytes)
        .add("checked", checked)
        .add("started_at", started_at)
        .add("completed_at", completed_at)
        .add("group", group)
        .text();
}

QString TransferredItem::getTransferTime() const
{
    if (!started_at || !completed_at)
        return {};
    const auto start = timetext::parseIsoMicros(*started_at);
    const auto end = timetext::parseIsoMicros(*completed_at);
    if (!start || !end)
        return {};
    return timetext::formatDuration(*end - *start);
}

size_t qHash(const TransferredItem &t, size_t seed)
{
    // Hashes the text form, so a field missing from toString would not count here. Items that
    // compare equal must keep giving equal text.
    return qHashMulti(seed, QStringLiteral("TransferredItem"), t.toString());
}
