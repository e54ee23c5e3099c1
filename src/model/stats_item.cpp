/*
 * Decodes one statistics object into a record of optional values and turns it back into JSON or
 * text. An unset value stays distinct from zero on the way. The nested list of transfers is
 * handled element by element through TransferringItem in all three conversions. fromJson() wraps
 * decode() for callers that prefer a result to an exception, and the hash is taken from the text
 * form.
 */
#include "model/stats_item.h"

#include "util/json.h"
#include "util/record_text.h"

#include <QHashFunctions>

// The fields may be absent, but the value itself must be an object. A DecodeError from a field or
// transfer leaves the caller without a partial record.
StatsItem StatsItem::decode(const Json &o)
{
    json::requireObject(o, QStringLiteral("StatsItem"));
    StatsItem s;
    s.bytes = json::optInteger(o, "bytes");
    s.checks = json::optInteger(o, "checks");
    s.deletedDirs = json::optInteger(o, "deletedDirs");
    s.deletes = json::optInteger(o, "deletes");
    s.elapsedTime = json::optDouble(o, "elapsedTime");
    s.errors = json::optInteger(o, "errors");
    s.eta = json::optInteger(o, "eta");
    s.fatalError = json::optBool(o, "fatalError");
    s.lastError = json::optText(o, "lastError");
    s.renames = json::optInteger(o, "renames");
    s.retryError = json::optBool(o, "retryError");
    s.serverSideCopies = json::optInteger(o, "serverSideCopies");
    s.serverSideCopyBytes = json::optInteger(o, "serverSideCopyBytes");
    s.serverSideMoveBytes = json::optInteger(o, "serverSideMoveBytes");
    s.serverSideMoves = json::optInteger(o, "serverSideMoves");
    s.speed = json::optDouble(o, "speed");
    s.totalBytes = json::optInteger(o, "totalBytes");
    s.totalChecks = json::optInteger(o, "totalChecks");
    s.totalTransfers = json::optInteger(o, "totalTransfers");
    s.transferTime = json::optDouble(o, "transferTime");
    // An absent key and an explicit null both leave the list unset, while [] gives an empty list;
    // toJson() and toString() keep that difference.
    if (auto it = o.find("transferring"); it != o.end() && !it->is_null()) {
        if (!it->is_array())
            throw DecodeError(QStringLiteral("type '%1' is not a subtype of type 'List<dynamic>' of 'transferring'")
                                  .arg(json::typeName(*it)));
        QList<TransferringItem> items;
        items.reserve(qsizetype(it->size()));
        // One malformed transfer throws out of the loop and so fails the whole object.
        for (const auto &element : *it)
            items.append(TransferringItem::decode(element));
        s.transferring = std::move(items);
    }
    s.transfers = json::optInteger(o, "transfers");
    return s;
}

// Only a DecodeError becomes an empty result; an exception of another type still reaches the
// caller.
std::optional<StatsItem> StatsItem::fromJson(const Json &object, QString *error)
{
    try {
        return decode(object);
    } catch (const DecodeError &e) {
        // The pointer may be null. On success its text is left untouched, so callers must judge by
        // the returned optional and not by the text.
        if (error)
            *error = e.text();
        return std::nullopt;
    }
}

Json StatsItem::toJson() const
{
    Json o = Json::object();
    o["bytes"] = json::orNull(bytes);
    o["checks"] = json::orNull(checks);
    o["deletedDirs"] = json::orNull(deletedDirs);
    o["deletes"] = json::orNull(deletes);
    o["elapsedTime"] = json::orNull(elapsedTime);
    o["errors"] = json::orNull(errors);
    o["eta"] = json::orNull(eta);
    o["fatalError"] = json::orNull(fatalError);
    // Unlike the other fields, which are written as null when unset, this key is then left out.
    if (lastError)
        o["lastError"] = lastError->toStdString();
    o["renames"] = json::orNull(renames);
    o["retryError"] = json::orNull(retryError);
    o["serverSideCopies"] = json::orNull(serverSideCopies);
    o["serverSideCopyBytes"] = json::orNull(serverSideCopyBytes);
    o["serverSideMoveBytes"] = json::orNull(serverSideMoveBytes);
    o["serverSideMoves"] = json::orNull(serverSideMoves);
    o["speed"] = json::orNull(speed);
    o["totalBytes"] = json::orNull(totalBytes);
    o["totalChecks"] = json::orNull(totalChecks);
    o["totalTransfers"] = json::orNull(totalTransfers);
    o["transferTime"] = json::orNull(transferTime);
    if (transferring) {
        Json list = Json::array();
        for (const auto &t : *transferring)
            list.push_back(t.toJson());
        o["transferring"] = std::move(list);
    } else {
        // Null and not [], so that decoding the output gives an unset list again.
        o["transferring"] = nullptr;
    }
    o["transfers"] = json::orNull(transfers);
    return o;
}

QString StatsItem::toString() const
{
    // An unset list prints as the null text and an empty one as [], so the two stay apart in the
    // hash input as well.
    QString list = RecordText::null();
    if (transferring) {
        QStringList parts;
        for (const auto &t : *transferring)
            parts.append(t.toString());
        list = QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    // qHash() works on this text. A field missing here would not make equal records hash
    // differently, but records that differ only in it would collide.
    return RecordText(QStringLiteral("StatsItem"))
        .add("bytes", bytes)
        .add("checks", checks)
        .add("deletedDirs", deletedDirs)
        .add("deletes", deletes)
        .add("elapsedTime", elapsedTime)
        .add("errors", errors)
        .add("eta", eta)
        .add("fatalError", fatalError)
        .add("lastError", lastError)
        .add("renames", renames)
        .add("retryError", retryError)
        .add("serverSideCopies", serverSideCopies)
        .add("serverSideCopyBytes", serverSideCopyBytes)
        .add("serverSideMoveBytes", serverSideMoveBytes)
        .add("serverSideMoves", serverSideMoves)
        .add("speed", speed)
        .add("totalBytes", totalBytes)
        .add("totalChecks", totalChecks)
        .add("totalTransfers", totalTransfers)
        .add("transferTime", transferTime)
        .addRaw("transferring", list)
        .add("transfers", transfers)
        .text();
}

// Each call builds the full text, every transfer included, so the cost grows with the length of
// the list.
size_t qHash(const StatsItem &s, size_t seed)
{
    // Hashing the text form keeps the hash consistent with equality without listing
    // twenty-one optionals twice.
    return qHashMulti(seed, QStringLiteral("StatsItem"), s.toString());
}
