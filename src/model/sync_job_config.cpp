#include "model/sync_job_config.h"

#include "util/json.h"

#include <QRegularExpression>

#include <limits>

namespace
{

// The defaults of the two run readers; the editor's are the members' initialisers.
struct ReaderDefaults {
    std::optional<bool> createEmptyDir; // nullopt: the key is required
    int transfers;
    int multiThreadStreams;
    int checkers;
    int retries;
    bool excludeRulesRequired;
    bool enabledLimitTextRequired; // "maxAge" and "maxSize" while their flag is on
};

constexpr ReaderDefaults kRunnerDefaults { std::nullopt, 4, 0, 8, 3, false, false };
constexpr ReaderDefaults kDryRunDefaults { false, 4, 4, 8, 1, true, true };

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

QString SyncJobConfig::toConfigJson() const
{
    Json o = Json::object();
    o["source"] = optionalText(source);
    o["sourcePath"] = sourcePath.toStdString();
    o["target"] = optionalText(target);
    o["targetPath"] = targetPath.toStdString();
    o["syncDirection"] = syncDirection;
    o["createEmptyDir"] = createEmptyDir;
    o["transfers"] = transfers;
    o["multiThreadStreams"] = multiThreadStreams;
    o["numEqualityCheckers"] = numEqualityCheckers;
    o["resyncEnabled"] = resyncEnabled;
    o["checkSumEnabled"] = checkSumEnabled;
    o["forceSync"] = forceSync;
    o["retries"] = retries;
    o["maxSize"] = maxSize.toStdString();
    o["maxSizeEnabled"] = maxSizeEnabled;
    o["maxAge"] = maxAge.toStdString();
    o["maxAgeEnabled"] = maxAgeEnabled;
    o["maxDepth"] = maxDepth.toStdString();
    o["maxDepthEnabled"] = maxDepthEnabled;
    o["excludeRules"] = textsJson(excludeRules);
    o["excludeRulesEnabled"] = textsJson(excludeRulesEnabled);
    return json::dump(o);
}

SyncJobConfig SyncJobConfig::fromConfigJson(const QString &text)
{
    const Json object = parseObject(text);
    const Reader r(object);
    SyncJobConfig c;
    c.source = r.text("source").value_or(QString());
    c.sourcePath = r.text("sourcePath").value_or(QString());
    c.target = r.text("target").value_or(QString());
    c.targetPath = r.text("targetPath").value_or(QString());
    c.syncDirection = r.integer("syncDirection").value_or(c.syncDirection);
    c.createEmptyDir = r.flag("createEmptyDir").value_or(c.createEmptyDir);
    c.transfers = r.integer("transfers").value_or(c.transfers);
    c.multiThreadStreams = r.integer("multiThreadStreams").value_or(c.multiThreadStreams);
    c.numEqualityCheckers = r.integer("numEqualityCheckers").value_or(c.numEqualityCheckers);
    c.resyncEnabled = r.flag("resyncEnabled").value_or(false);
    c.checkSumEnabled = r.flag("checkSumEnabled").value_or(false);
    c.forceSync = r.flag("forceSync").value_or(false);
    c.retries = r.integer("retries").value_or(c.retries);
    c.maxSize = r.text("maxSize").value_or(QString());
    c.maxSizeEnabled = r.flag("maxSizeEnabled").value_or(false);
    c.maxAge = r.text("maxAge").value_or(QString());
    c.maxAgeEnabled = r.flag("maxAgeEnabled").value_or(false);
    c.maxDepth = r.text("maxDepth").value_or(QString());
    c.maxDepthEnabled = r.flag("maxDepthEnabled").value_or(false);
    c.excludeRules = r.texts("excludeRules").value_or(QStringList());
    c.excludeRulesEnabled = r.texts("excludeRulesEnabled").value_or(QStringList());
    return c;
}

SyncRunValues SyncRunValues::read(const QString &configJson, SyncConfigReader reader)
{
    const ReaderDefaults &d = reader == SyncConfigReader::runner ? kRunnerDefaults : kDryRunDefaults;
    const Json object = parseObject(configJson);
    const Reader r(object);
    SyncRunValues v;
    const std::optional<bool> createEmptyDir = r.flag("createEmptyDir");
    if (!createEmptyDir && !d.createEmptyDir)
        throw missing("createEmptyDir");
    v.createEmptyDir = createEmptyDir ? *createEmptyDir : *d.createEmptyDir;
    v.transfers = r.integer("transfers").value_or(d.transfers);
    v.multiThreadStreams = r.integer("multiThreadStreams").value_or(d.multiThreadStreams);
    v.checkers = r.integer("numEqualityCheckers").value_or(d.checkers);
    v.retries = r.integer("retries").value_or(d.retries);
    v.resync = r.flag("resyncEnabled").value_or(false);
    v.checkSum = r.flag("checkSumEnabled").value_or(false);
    v.force = r.flag("forceSync").value_or(false);
    const std::optional<QStringList> rules = r.texts("excludeRulesEnabled");
    if (!rules && d.excludeRulesRequired)
        throw missing("excludeRulesEnabled");
    v.excludeRules = rules.value_or(QStringList());

    const auto limit = [&](const char *key, const char *flagKey, bool textRequired) -> std::optional<QString> {
        if (!r.flag(flagKey).value_or(false))
            return std::nullopt;
        const std::optional<QString> text = r.text(key);
        if (!text && textRequired)
            throw missing(key);
        return text;
    };
    v.maxAge = limit("maxAge", "maxAgeEnabled", d.enabledLimitTextRequired);
    v.maxDepth = limit("maxDepth", "maxDepthEnabled", false);
    v.maxSize = limit("maxSize", "maxSizeEnabled", d.enabledLimitTextRequired);
    return v;
}

SyncRunValues SyncRunValues::withEngineLimits() const
{
    SyncRunValues out = *this;
    if (maxAge) {
        // Every engine takes whole hours, minutes and seconds; 1.60 refuses "1d12h".
        out.maxAge = engineDuration(*maxAge);
        if (!out.maxAge)
            throw SyncJobConfigError(SyncJobConfigError::Kind::invalidMaxAge,
                QStringLiteral("the maximum age '%1' is no duration").arg(*maxAge), *maxAge);
    }
    if (maxSize) {
        out.maxSize = engineSize(*maxSize);
        if (!out.maxSize)
            throw SyncJobConfigError(SyncJobConfigError::Kind::invalidMaxSize,
                QStringLiteral("the maximum size '%1' is no number of megabytes").arg(*maxSize), *maxSize);
    }
    if (maxDepth) {
        const std::optional<qint64> depth = engineDepth(*maxDepth);
        if (!depth)
            throw SyncJobConfigError(SyncJobConfigError::Kind::invalidMaxDepth,
                QStringLiteral("the maximum depth '%1' is no whole number").arg(*maxDepth), *maxDepth);
        out.maxDepth = QString::number(*depth);
    }
    return out;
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

std::optional<QString> engineDuration(const QString &typed)
{
    static const QRegularExpression whole(QStringLiteral("^(?:[0-9]{1,9}[ydhms])+$"));
    static const QRegularExpression part(QStringLiteral("([0-9]{1,9})([ydhms])"));
    // The engine keeps durations in 64-bit nanoseconds: about 292 years at most.
    constexpr qint64 kMaxSeconds = std::numeric_limits<qint64>::max() / 1000000000;
    const QString text = typed.trimmed();
    if (text.size() > 64 || !whole.match(text).hasMatch())
        return std::nullopt;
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
