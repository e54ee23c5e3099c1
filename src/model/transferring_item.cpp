/*
 * Converts a record of one file in transfer between JSON, the struct, a readable text and a hash.
 * decode() does the checking and throws on bad input, while fromJson() wraps it for callers that
 * prefer an empty result. Reading, writing, text and hash each name the fields by hand, so a new
 * field has to be added to all of them.
 */
#include "model/transferring_item.h"

#include "util/json.h"
#include "util/record_text.h"

#include <QHashFunctions>

TransferringItem TransferringItem::decode(const Json &o)
{
    json::requireObject(o, QStringLiteral("TransferringItem"));
    TransferringItem t;
    t.bytes = json::optInteger(o, "bytes");
    t.eta = json::optInteger(o, "eta");
    t.group = json::optText(o, "group");
    t.name = json::text(o, "name");
    t.percentage = json::optInteger(o, "percentage");
    t.size = json::integer(o, "size");
    t.speed = json::optDouble(o, "speed");
    t.speedAvg = json::optDouble(o, "speedAvg");
    t.isWaiting = json::optBool(o, "isWaiting").value_or(false);
    return t;
}

std::optional<TransferringItem> TransferringItem::fromJson(const Json &object, QString *error)
{
    // Only a DecodeError becomes an empty result; other exceptions pass through. On success *error
    // keeps whatever it held before.
    try {
        return decode(object);
    } catch (const DecodeError &e) {
        if (error)
            *error = e.text();
        return std::nullopt;
    }
}

Json TransferringItem::toJson() const
{
    Json o = Json::object();
    o["bytes"] = json::orNull(bytes);
    o["eta"] = json::orNull(eta);
    o["group"] = json::orNull(group);
    o["name"] = name.toStdString();
    o["percentage"] = json::orNull(percentage);
    o["size"] = size;
    o["speed"] = json::orNull(speed);
    o["speedAvg"] = json::orNull(speedAvg);
    o["isWaiting"] = isWaiting;
    return o;
}

QString TransferringItem::toString() const
{
    return RecordText(QStringLiteral("TransferringItem"))
        .add("bytes", bytes)
        .add("eta", eta)
        .add("group", group)
        .add("name", name)
        .add("percentage", percentage)
        .add("size", size)
        .add("speed", speed)
        .add("speedAvg", speedAvg)
        .add("isWaiting", isWaiting)
        .text();
}

size_t qHash(const TransferringItem &t, size_t seed)
{
    // The presence flag feeds absent bytes and a reported -1 into the hash differently. The other
    // optional numbers give the same input for both, as do an absent and an empty group; that
    // costs a collision at most, since operator== still tells them apart.
    return qHashMulti(seed, QStringLiteral("TransferringItem"), t.bytes.value_or(-1), t.bytes.has_value(),
        t.eta.value_or(-1), t.group.value_or(QString()), t.name, t.percentage.value_or(-1), t.size,
        t.speed.value_or(-1), t.speedAvg.value_or(-1), t.isWaiting);
}
