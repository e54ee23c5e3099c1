/*
 * Converts a sync job's configuration to its stored JSON text and back. Writing is one fixed list
 * of keys, while reading is steered by a SyncConfigReader, of which the three used by the program
 * are defined here. fromConfigJson parses the text, then takes each key through Reader, which
 * tells an absent key from a wrong one, and fills gaps from the reader's defaults or throws.
 * Failures of the JSON helpers are rethrown as SyncJobConfigError, so callers have one type to
 * catch.
 */
#include "model/sync_job_config.h"

#include "util/json.h"

#include <limits>

namespace
{

SyncJobConfigError configFormatError(const QString &message)
{
    return SyncJobConfigError(SyncJobConfigError::Kind::format, QStringLiteral("configJson: ") + message);
}

Json parseObject(const QString &text)
{
    Json object;
    try {
        object = json::parse(text.toUtf8());
    } catch (const DecodeError &e) {
        throw configFormatError(e.text());
    }
    if (!object.is_object())
        throw configFormatError(QStringLiteral("not a JSON object but ") + json::typeName(object));
    return object;
}

// Readers of one key; a missing key or null gives nullopt, another type throws.
class Reader
{
public:
    // Keeps a reference, not a copy: the parsed object must outlive the Reader, as the local in
    // fromConfigJson does.
    explicit Reader(const Json &object)
        : m_object(object)
    {
    }

    std::optional<int> integer(const char *key) const
    {
        // Read as 64 bits first and narrowed after the range check, so 3000000000 is reported as
        // out of range instead of wrapping to a negative int.
        const std::optional<qint64> v = guarded([&] { return json::optStrictInteger(m_object, key); });
        if (v && (*v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()))
            throw configFormatError(QStringLiteral("'%1' is out of range: %2").arg(QLatin1String(key)).arg(*v));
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
    // One element of another type fails the whole list, since dropping it would silently change
    // which patterns apply. An empty list is a value of its own and does not fall back to the
    // default.
    std::optional<QStringList> texts(const char *key) const
    {
        const auto it = m_object.find(key);
        if (it == m_object.end() || it->is_null())
            return std::nullopt;
        if (!it->is_array())
            throw configFormatError(QStringLiteral("'%1' is not a list").arg(QLatin1String(key)));
        QStringList out;
        out.reserve(qsizetype(it->size()));
        for (const Json &element : *it) {
            if (!element.is_string())
                throw configFormatError(
                    QStringLiteral("'%1' holds a %2, not a text").arg(QLatin1String(key), json::typeName(element)));
            out.append(QString::fromStdString(element.get_ref<const std::string &>()));
        }
        return out;
    }

private:
    // Runs one json:: reader and rethrows its DecodeError as a format error; being a template, it
    // serves each of the optional types that the readers return.
    template <typename F> static auto guarded(F read) -> decltype(read())
    {
        try {
            return read();
        } catch (const DecodeError &e) {
            throw configFormatError(e.text());
        }
    }

    const Json &m_object;
};

SyncJobConfigError missing(const char *key)
{
    return configFormatError(QStringLiteral("'%1' is missing").arg(QLatin1String(key)));
}

Json textsJson(const QStringList &texts)
{
    Json array = Json::array();
    for (const QString &t : texts)
        array.push_back(t.toStdString());
    return array;
}

// An absent text is written as null, so the key is still there; on reading, null counts as
// missing.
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
// The limit modes stay at noLimit, so a limit that is switched on but has no stored text is
// dropped and the run goes on.
const SyncConfigReader SyncConfigReader::runner {
    .defaults = { .transfers = 4, .multiThreadStreams = 0, .checkers = 8, .retries = 3 },
    .createEmptyDirRequired = true,
};
// maxDepthText stays at noLimit: an enabled depth without a text is ignored here, whereas an
// enabled age or size without one throws.
const SyncConfigReader SyncConfigReader::dryRun {
    .defaults = { .createEmptyDir = false, .transfers = 4, .multiThreadStreams = 4, .checkers = 8, .retries = 1 },
    .excludeRulesEnabledRequired = true,
    .maxSizeText = LimitText::required,
    .maxAgeText = LimitText::required,
};

// Some keys differ from their fields, such as "numEqualityCheckers" for `checkers` and "forceSync"
// for `force`. They must match what fromConfigJson reads: a key renamed on one side alone counts
// as missing there, and its default is taken without an error.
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
    // Keys that are not read are not checked either, so a wrong type in "source" fails the editor
    // but not a run.
    if (reader.readsEndpoints) {
        c.source = r.text("source").value_or(QString());
        c.sourcePath = r.text("sourcePath").value_or(QString());
        c.target = r.text("target").value_or(QString());
        c.targetPath = r.text("targetPath").value_or(QString());
        c.syncDirection = r.integer("syncDirection").value_or(c.syncDirection);
    }
    const SyncOptions &d = reader.defaults;
    SyncOptions &o = c.options;
    // Held as an optional before the default is applied, because a stored false must satisfy the
    // requirement and a missing key must not.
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
    // A stored empty list meets the requirement; it means that no pattern is in force.
    const std::optional<QStringList> rules = r.texts("excludeRulesEnabled");
    if (!rules && reader.excludeRulesEnabledRequired)
        throw missing("excludeRulesEnabled");
    o.excludeRulesEnabled = rules.value_or(d.excludeRulesEnabled);

    // Reads one limit's flag and text by the reader's mode. With "maxSizeEnabled" true and
    // "maxSize" missing, the editor gets an enabled limit with an empty text, the runner a
    // disabled one, and the dry run throws.
    const auto limit = [&](const char *key, const char *flagKey, LimitText mode, const SyncOptions::Limit &fallback) {
        SyncOptions::Limit out = fallback;
        out.enabled = r.flag(flagKey).value_or(fallback.enabled);
        if (mode == LimitText::kept) {
            out.text = r.text(key).value_or(fallback.text);
            return out;
        }
        // Returns before the text is read, so a switched-off limit cannot fail a run through a
        // text of the wrong type.
        if (!out.enabled)
            return out;
        const std::optional<QString> stored = r.text(key);
        if (!stored) {
            if (mode == LimitText::required)
                throw missing(key);
            // Left on, the limit would reach withEngineLimits without a text, and that refuses an
            // empty one. A text stored as "" is not missing and stays enabled.
            out.enabled = false;
            return out;
        }
        out.text = *stored;
        return out;
    };
    // The order decides which error is seen: a dry run lacking both texts names "maxAge", not
    // "maxSize".
    o.maxAge = limit("maxAge", "maxAgeEnabled", reader.maxAgeText, d.maxAge);
    o.maxDepth = limit("maxDepth", "maxDepthEnabled", reader.maxDepthText, d.maxDepth);
    o.maxSize = limit("maxSize", "maxSizeEnabled", reader.maxSizeText, d.maxSize);
    return c;
}
