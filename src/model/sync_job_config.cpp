#include "model/sync_job_config.h"

#include "util/json.h"

#include <QDate>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace
{

SyncJobConfigError formatError(const QString &message)
{
    return SyncJobConfigError(SyncJobConfigError::Kind::format, QStringLiteral("configJson: ") + message);
}

Json parseObject(const QString &text)
{
    Json object;
    try {
        object = json::parse(text.toUtf8());
    } catch (const DecodeError &e) {
        throw formatError(e.text());
    }
    if (!object.is_object())
        throw formatError(QStringLiteral("not a JSON object but ") + json::typeName(object));
    return object;
}

// Readers of one key; a missing key or null gives nullopt, another type throws.
class Reader
{
public:
    explicit Reader(const Json &object)
        : m_object(object)
    {
    }

    std::optional<int> integer(const char *key) const
    {
        const std::optional<qint64> v = guarded([&] { return json::optStrictInteger(m_object, key); });
        if (v && (*v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()))
            throw formatError(QStringLiteral("'%1' is out of range: %2").arg(QLatin1String(key)).arg(*v));
        return v ? std::optional<int>(int(*v)) : std::nullopt;
    }
    std::optional<bool> flag(const char *key) const
    {
        return guarded([&] { return json::optBool(m_object, key); });
    }
    std::optional<QString> text(const char *key) const
    {
        return guarded([&] { return json::optText(m_object, key); });
    }
    std::optional<QStringList> texts(const char *key) const
    {
        const auto it = m_object.find(key);
        if (it == m_object.end() || it->is_null())
            return std::nullopt;
        if (!it->is_array())
            throw formatError(QStringLiteral("'%1' is not a list").arg(QLatin1String(key)));
        QStringList out;
        out.reserve(qsizetype(it->size()));
        for (const Json &element : *it) {
            if (!element.is_string())
                throw formatError(
                    QStringLiteral("'%1' holds a %2, not a text").arg(QLatin1String(key), json::typeName(element)));
            out.append(QString::fromStdString(element.get_ref<const std::string &>()));
        }
        return out;
    }

private:
    template <typename F> static auto guarded(F read) -> decltype(read())
    {
        try {
            return read();
        } catch (const DecodeError &e) {
            throw formatError(e.text());
        }
    }

    const Json &m_object;
};

SyncJobConfigError missing(const char *key)
{
    return formatError(QStringLiteral("'%1' is missing").arg(QLatin1String(key)));
}

Json textsJson(const QStringList &texts)
{
    Json array = Json::array();
    for (const QString &t : texts)
        array.push_back(t.toStdString());
    return array;
}

Json optionalText(const std::optional<QString> &text)
{
    return text ? Json(text->toStdString()) : Json();
}

} // namespace

// The editor's defaults are the initialisers of SyncOptions.
const SyncConfigReader SyncConfigReader::editor { .defaults = {},
    .readsEndpoints = true,
    .readsUserRules = true,
    .maxSizeText = LimitText::kept,
    .maxAgeText = LimitText::kept,
    .maxDepthText = LimitText::kept };
const SyncConfigReader SyncConfigReader::runner {
    .defaults = { .transfers = 4, .multiThreadStreams = 0, .checkers = 8, .retries = 3 },
    .createEmptyDirRequired = true,
};
const SyncConfigReader SyncConfigReader::dryRun {
    .defaults = { .createEmptyDir = false, .transfers = 4, .multiThreadStreams = 4, .checkers = 8, .retries = 1 },
    .excludeRulesEnabledRequired = true,
    .maxSizeText = LimitText::required,
    .maxAgeText = LimitText::required,
};

QString SyncJobConfig::toConfigJson() const
{
    Json o = Json::object();
    o["source"] = optionalText(source);
    o["sourcePath"] = sourcePath.toStdString();
    o["target"] = optionalText(target);
    o["targetPath"] = targetPath.toStdString();
    o["syncDirection"] = syncDirection;
    o["createEmptyDir"] = options.createEmptyDir;
    o["transfers"] = options.transfers;
    o["multiThreadStreams"] = options.multiThreadStreams;
    o["numEqualityCheckers"] = options.checkers;
    o["resyncEnabled"] = options.resync;
    o["checkSumEnabled"] = options.checkSum;
    o["forceSync"] = options.force;
    o["retries"] = options.retries;
    o["maxSize"] = options.maxSize.text.toStdString();
    o["maxSizeEnabled"] = options.maxSize.enabled;
    o["maxAge"] = options.maxAge.text.toStdString();
    o["maxAgeEnabled"] = options.maxAge.enabled;
    o["maxDepth"] = options.maxDepth.text.toStdString();
    o["maxDepthEnabled"] = options.maxDepth.enabled;
    o["excludeRules"] = textsJson(options.excludeRules);
    o["excludeRulesEnabled"] = textsJson(options.excludeRulesEnabled);
    return json::dump(o);
}

SyncJobConfig SyncJobConfig::fromConfigJson(const QString &text, const SyncConfigReader &reader)
{
    using LimitText = SyncConfigReader::LimitText;
    const Json object = parseObject(text);
    const Reader r(object);
    SyncJobConfig c;
    if (reader.readsEndpoints) {
        c.source = r.text("source").value_or(QString());
        c.sourcePath = r.text("sourcePath").value_or(QString());
        c.target = r.text("target").value_or(QString());
        c.targetPath = r.text("targetPath").value_or(QString());
        c.syncDirection = r.integer("syncDirection").value_or(c.syncDirection);
    }
    const SyncOptions &d = reader.defaults;
    SyncOptions &o = c.options;
    const std::optional<bool> createEmptyDir = r.flag("createEmptyDir");
    if (!createEmptyDir && reader.createEmptyDirRequired)
        throw missing("createEmptyDir");
    o.createEmptyDir = createEmptyDir.value_or(d.createEmptyDir);
    o.transfers = r.integer("transfers").value_or(d.transfers);
    o.multiThreadStreams = r.integer("multiThreadStreams").value_or(d.multiThreadStreams);
    o.checkers = r.integer("numEqualityCheckers").value_or(d.checkers);
    o.retries = r.integer("retries").value_or(d.retries);
    o.resync = r.flag("resyncEnabled").value_or(d.resync);
    o.checkSum = r.flag("checkSumEnabled").value_or(d.checkSum);
    o.force = r.flag("forceSync").value_or(d.force);
    if (reader.readsUserRules)
        o.excludeRules = r.texts("excludeRules").value_or(d.excludeRules);
    const std::optional<QStringList> rules = r.texts("excludeRulesEnabled");
    if (!rules && reader.excludeRulesEnabledRequired)
        throw missing("excludeRulesEnabled");
    o.excludeRulesEnabled = rules.value_or(d.excludeRulesEnabled);

    const auto limit = [&](const char *key, const char *flagKey, LimitText mode, const SyncOptions::Limit &fallback) {
        SyncOptions::Limit out = fallback;
        out.enabled = r.flag(flagKey).value_or(fallback.enabled);
        if (mode == LimitText::kept) {
            out.text = r.text(key).value_or(fallback.text);
            return out;
        }
        if (!out.enabled)
            return out;
        const std::optional<QString> stored = r.text(key);
        if (!stored) {
            if (mode == LimitText::required)
                throw missing(key);
            out.enabled = false;
            return out;
        }
        out.text = *stored;
        return out;
    };
    o.maxAge = limit("maxAge", "maxAgeEnabled", reader.maxAgeText, d.maxAge);
    o.maxDepth = limit("maxDepth", "maxDepthEnabled", reader.maxDepthText, d.maxDepth);
    o.maxSize = limit("maxSize", "maxSizeEnabled", reader.maxSizeText, d.maxSize);
    return c;
}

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
