#include "model/stats_item.h"

#include "util/record_text.h"

#include <QHashFunctions>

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
    if (auto it = o.find("transferring"); it != o.end() && !it->is_null()) {
        if (!it->is_array())
            throw DecodeError(QStringLiteral("type '%1' is not a subtype of type 'List<dynamic>' of 'transferring'")
                                  .arg(json::typeName(*it)));
        QList<TransferringItem> items;
        items.reserve(qsizetype(it->size()));
        for (const auto &element : *it)
            items.append(TransferringItem::decode(element));
        s.transferring = std::move(items);
    }
    s.transfers = json::optInteger(o, "transfers");
    return s;
}

std::optional<StatsItem> StatsItem::fromJson(const Json &object, QString *error)
{
    try {
        return decode(object);
    } catch (const DecodeError &e) {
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
        o["transferring"] = nullptr;
    }
    o["transfers"] = json::orNull(transfers);
    return o;
}

QString StatsItem::toString() const
{
    QString list = RecordText::null();
    if (transferring) {
        QStringList parts;
        for (const auto &t : *transferring)
            parts.append(t.toString());
        list = QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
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

size_t qHash(const StatsItem &s, size_t seed)
{
    // Hashing the text form keeps the hash consistent with equality without listing
    // twenty-one optionals twice.
    return qHashMulti(seed, QStringLiteral("StatsItem"), s.toString());
}

namespace
{

template <typename T> bool wentBack(const std::optional<T> &previous, const std::optional<T> &fresh)
{
    return previous && fresh && *fresh < *previous;
}

template <typename T> std::optional<T> sum(const std::optional<T> &a, const std::optional<T> &b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    return *a + *b;
}

std::optional<bool> either(const std::optional<bool> &a, const std::optional<bool> &b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    return *a || *b;
}

} // namespace

bool startedAfresh(const StatsItem &previous, const StatsItem &fresh)
{
    return wentBack(previous.elapsedTime, fresh.elapsedTime) || wentBack(previous.bytes, fresh.bytes)
        || wentBack(previous.totalBytes, fresh.totalBytes) || wentBack(previous.transfers, fresh.transfers)
        || wentBack(previous.totalTransfers, fresh.totalTransfers) || wentBack(previous.checks, fresh.checks)
        || wentBack(previous.errors, fresh.errors);
}

StatsItem accumulated(const StatsItem &base, const StatsItem &fresh)
{
    if (base == StatsItem {})
        return fresh;
    StatsItem out = fresh;
    out.bytes = sum(base.bytes, fresh.bytes);
    out.checks = sum(base.checks, fresh.checks);
    out.deletedDirs = sum(base.deletedDirs, fresh.deletedDirs);
    out.deletes = sum(base.deletes, fresh.deletes);
    out.elapsedTime = sum(base.elapsedTime, fresh.elapsedTime);
    out.errors = sum(base.errors, fresh.errors);
    out.fatalError = either(base.fatalError, fresh.fatalError);
    out.lastError = fresh.lastError ? fresh.lastError : base.lastError;
    out.renames = sum(base.renames, fresh.renames);
    out.retryError = either(base.retryError, fresh.retryError);
    out.serverSideCopies = sum(base.serverSideCopies, fresh.serverSideCopies);
    out.serverSideCopyBytes = sum(base.serverSideCopyBytes, fresh.serverSideCopyBytes);
    out.serverSideMoveBytes = sum(base.serverSideMoveBytes, fresh.serverSideMoveBytes);
    out.serverSideMoves = sum(base.serverSideMoves, fresh.serverSideMoves);
    out.totalBytes = sum(base.totalBytes, fresh.totalBytes);
    out.totalChecks = sum(base.totalChecks, fresh.totalChecks);
    out.totalTransfers = sum(base.totalTransfers, fresh.totalTransfers);
    out.transferTime = sum(base.transferTime, fresh.transferTime);
    out.transfers = sum(base.transfers, fresh.transfers);
    // A file that was moving when the group was dropped moves on in the engine, counted
    // where nobody can ask any more: it is still shown until the new group moves something.
    const bool movedNothing = fresh.bytes.value_or(0) == 0 && fresh.transfers.value_or(0) == 0;
    if ((!fresh.transferring || fresh.transferring->isEmpty()) && movedNothing)
        out.transferring = base.transferring;
    return out;
}
