/*
 * Asks the engine about one object or the files below a folder, and deletes a single file, each
 * with one post() addressed by fs and remote. The two queries fill a result struct whose
 * `answered` flag separates "not there" from "could not find out", so callers must test it before
 * the other fields. A decoding error resets the whole struct, which keeps half-read values from
 * getting out.
 */
#include "controller/api_object_calls.h"

#include "controller/api.h"
#include "util/app_log.h"
#include "util/json.h"

namespace API
{

namespace
{

Json objectBody(const QString &fs, const QString &remote)
{
    Json body = Json::object();
    body["fs"] = fs.toStdString();
    body["remote"] = remote.toStdString();
    return body;
}

// The reason of a request that did not bring a 200.
QString failureOf(const EngineReply &reply)
{
    // Meant for replies that are not ok(). A status reply without an engine text gives, for
    // example, "Status Code: 404".
    if (reply.outcome == EngineReply::Outcome::status)
        return engineErrorText(reply.body).value_or(QStringLiteral("Status Code: %1").arg(reply.status));
    return reply.errorText;
}

} // namespace

QCoro::Task<ObjectStat> statObject(QString fs, QString remote)
{
    ObjectStat out;
    const EngineReply reply = co_await post(QStringLiteral("operations/stat"), objectBody(fs, remote));
    if (!reply.ok()) {
        out.error = failureOf(reply);
        appLogDebug(QStringLiteral("statObject %1 %2: %3").arg(fs, remote, out.error));
        co_return out;
    }
    try {
        const Json answer = json::parse(reply.body);
        json::requireObject(answer, QStringLiteral("stat answer"));
        out.answered = true;
        // A missing object is no error: the engine answers {"item": null}.
        const auto item = answer.find("item");
        if (item == answer.end() || item->is_null())
            co_return out;
        // An item that is neither null nor an object counts as an unreadable answer, not as a
        // missing object.
        json::requireObject(*item, QStringLiteral("stat item"));
        out.exists = true;
        out.isDir = json::optBool(*item, "IsDir").value_or(false);
        out.size = json::optInteger(*item, "Size").value_or(-1);
        out.modTime = json::optText(*item, "ModTime").value_or(QString());
    } catch (const DecodeError &e) {
        // `answered` may be set by now, as with {"item": "x"}, so everything is cleared before the
        // reason goes in.
        out = ObjectStat {};
        out.error = e.text();
    } catch (const Json::exception &e) {
        out = ObjectStat {};
        out.error = QString::fromUtf8(e.what());
    }
    co_return out;
}

QCoro::Task<FilesBelow> listFilesBelow(QString fs, QString remote)
{
    FilesBelow out;
    Json body = objectBody(fs, remote);
    body["opt"] = Json { { "recurse", true }, { "filesOnly", true } };
    const EngineReply reply = co_await post(QStringLiteral("operations/list"), std::move(body));
    if (!reply.ok()) {
        // The reason stays set even when the missing folder counts as an answer, so a non-empty
        // error alone doesn't mean the listing failed.
        out.error = failureOf(reply);
        // A folder that is not there is an answer: nothing lies below it.
        if (reply.outcome == EngineReply::Outcome::status
            && out.error.contains(QLatin1String("directory not found"), Qt::CaseInsensitive))
            out.answered = true;
        co_return out;
    }
    // The engine gives paths from the fs root; the caller wants them from the folder.
    const QString prefix = remote.isEmpty() ? QString() : remote + QLatin1Char('/');
    try {
        const Json answer = json::parse(reply.body);
        json::requireObject(answer, QStringLiteral("list answer"));
        // A missing "list" throws and fails the listing; a null one loops zero times and gives a
        // found folder without files.
        for (const Json &entry : answer.at("list")) {
            if (json::optBool(entry, "IsDir").value_or(false))
                continue;
            QString path = json::text(entry, "Path");
            // With remote "a/b" the prefix is "a/b/", and "a/b/c/d.txt" becomes "c/d.txt". A path
            // without the prefix is kept whole.
            if (!prefix.isEmpty() && path.startsWith(prefix))
                path = path.mid(prefix.size());
            out.sizes.insert(path, json::optInteger(entry, "Size").value_or(-1));
            out.modTimes.insert(path, json::optText(entry, "ModTime").value_or(QString()));
        }
        // Set only after the last entry was read, so both maps are complete when `answered` is
        // true.
        out.answered = true;
        out.folderFound = true;
    } catch (const DecodeError &e) {
        out = FilesBelow {};
        out.error = e.text();
    } catch (const Json::exception &e) {
        out = FilesBelow {};
        out.error = QString::fromUtf8(e.what());
    }
    co_return out;
}

QCoro::Task<QString> deleteFileNow(QString fs, QString remote)
{
    Json body = objectBody(fs, remote);
    // Makes the engine answer when the deletion is over rather than when it has started.
    body["_async"] = false;
    const EngineReply reply = co_await post(QStringLiteral("operations/deletefile"), std::move(body));
    co_return reply.ok() ? QString() : failureOf(reply);
}

} // namespace API
