#include "model/transferred_item.h"

#include "util/record_text.h"

#include <QDate>
#include <QHashFunctions>
#include <QRegularExpression>

namespace timetext {

std::optional<qint64> parseIsoMicros(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})[T ](\\d{2}):(\\d{2}):(\\d{2})(?:[.,](\\d+))?\\s*(Z|z|[+-]\\d{2}(?::?\\d{2})?)?$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const int hour = m.captured(4).toInt(), minute = m.captured(5).toInt(), second = m.captured(6).toInt();
    if (!date.isValid() || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    const QString fraction = (m.captured(7) + QStringLiteral("000000")).left(6);
    qint64 seconds = (date.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * 86400 + hour * 3600 + minute * 60 + second;
    const QString zone = m.captured(8);
    if (!zone.isEmpty() && zone != QLatin1String("Z") && zone != QLatin1String("z")) {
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
        .add("error", error).add("name", name).add("size", size).add("bytes", bytes).add("checked", checked)
        .add("started_at", started_at).add("completed_at", completed_at).add("group", group).text();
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
    return qHashMulti(seed, QStringLiteral("TransferredItem"), t.toString());
}
