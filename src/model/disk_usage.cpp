/*
 * Turns one usage answer into a record and back. Decoding is strict and throws; fromJson turns
 * that into an empty result with an error text. The text form takes its map from the JSON form and
 * the hash is taken from the text form, so a change to how toJson writes "info" reaches both.
 */
#include "model/disk_usage.h"

#include "util/json.h"
#include "util/record_text.h"

#include <QHashFunctions>

DiskUsage DiskUsage::decode(const Json &o)
{
    json::requireObject(o, QStringLiteral("DiskUsage"));
    DiskUsage d;
    d.dir = json::text(o, "dir");
    // Looked up by hand so that an absent key and an explicit null fail with the same message.
    auto it = o.find("info");
    if (it == o.end() || it->is_null())
        throw DecodeError(QStringLiteral("required key 'info' is missing or null"));
    json::requireObject(*it, QStringLiteral("info"));
    // One value that is no integer throws, and the whole record is given up.
    for (auto entry = it->begin(); entry != it->end(); ++entry) {
        const QString key = QString::fromStdString(entry.key());
        d.info.insert(key, json::toStrictInteger(*entry, key));
    }
    return d;
}

std::optional<DiskUsage> DiskUsage::fromJson(const Json &object, QString *error)
{
    try {
        return decode(object);
    } catch (const DecodeError &e) {
        if (error)
            *error = e.text();
        return std::nullopt;
    }
}

Json DiskUsage::toJson() const
{
    Json o = Json::object();
    o["dir"] = dir.toStdString();
    Json map = Json::object();
    for (auto it = info.cbegin(); it != info.cend(); ++it)
        map[it.key().toStdString()] = it.value();
    o["info"] = std::move(map);
    return o;
}

QString DiskUsage::toString() const
{
    return RecordText(QStringLiteral("DiskUsage"))
        .add("dir", dir)
        .addRaw("info", RecordText::value(toJson()["info"]))
        .text();
}

size_t qHash(const DiskUsage &d, size_t seed)
{
    return qHashMulti(seed, QStringLiteral("DiskUsage"), d.toString());
}
