#include "controller/api_listing.h"

#include "controller/api.h"
#include "util/app_log.h"
#include "util/json.h"

#include <QFuture>
#include <QPromise>
#include <QThread>
#include <QThreadPool>

#include <QCoroFuture>

#include <algorithm>
#include <memory>

namespace API
{

namespace
{

struct DecodedList {
    FileItemList items;
    QString error; // empty on success
};

// Up to four threads build the items of a big listing; more add little, as the engine's
// answer is only one copy in memory to read.
const int kDecodeThreads = std::clamp(QThread::idealThreadCount() / 2, 1, 4);

DecodedList decodeListing(const QByteArray &body, const FileItemPtr &parent)
{
    DecodedList out;
    try {
        out.items = decodeFileItemList(body, kDecodeThreads);
    } catch (const DecodeError &e) {
        out.error = e.text();
        return out;
    }
    for (const FileItemPtr &item : std::as_const(out.items)) {
        if (!item->ID)
            item->ID = item->Path; // shares Path's text
        item->Remote = parent->Remote;
        item->Parent = parent;
    }
    return out;
}

// Below this an answer decodes in well under a millisecond; the hop to a worker would
// cost more than it saves.
constexpr qsizetype kDecodeInlineBelow = 256 * 1024;

QCoro::Task<DecodedList> decodeOffThread(QByteArray body, FileItemPtr parent)
{
    if (body.size() < kDecodeInlineBelow)
        co_return decodeListing(body, parent);
    auto promise = std::make_shared<QPromise<DecodedList>>();
    QFuture<DecodedList> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, body, parent] {
        promise->addResult(decodeListing(body, parent));
        promise->finish();
    });
    co_return co_await future;
}

// The "error" text of an engine's failure answer ({"error": …, "status": 500}), when it
// has one; a 401 answers plain text.
std::optional<QString> engineErrorText(const QByteArray &body)
{
    try {
        const Json answer = json::parse(body);
        if (answer.is_object())
            if (std::optional<QString> text = json::optText(answer, "error"); text && !text->isEmpty())
                return text;
    } catch (const std::exception &) {
    }
    return std::nullopt;
}

} // namespace

QString listingFs(const QString &remote)
{
    if (remote == QLatin1String("/"))
        return remote;
    if (remote.size() == 3 && remote.mid(1) == QLatin1String(":/"))
        return remote;
    if (remote.endsWith(QLatin1Char(':')))
        return remote;
    return remote + QLatin1Char(':');
}

QCoro::Task<FolderListing> fetchFolderListing(FileItemPtr parent, bool dirsOnly)
{
    if (!parent || !parent->Remote)
        co_return FolderListing {};
    Json body = Json::object();
    body["fs"] = listingFs(*parent->Remote).toStdString();
    body["remote"] = parent->Path.toStdString();
    if (dirsOnly)
        body["opt"] = Json { { "showOrigIDs", true }, { "dirsOnly", true } };

    const EngineReply reply = co_await post(QStringLiteral("operations/list"), std::move(body));
    QString error;
    QString reason;
    if (reply.ok()) {
        DecodedList decoded = co_await decodeOffThread(reply.body, parent);
        if (decoded.error.isEmpty())
            co_return FolderListing { std::move(decoded.items), std::nullopt };
        error = reason = decoded.error;
    } else if (reply.outcome == EngineReply::Outcome::status) {
        appLogDebug(QStringLiteral("responseString: ") + QString::fromUtf8(reply.body));
        error = QStringLiteral("Failed to load file items: %1, %2").arg(reply.status).arg(parent->Path);
        reason = engineErrorText(reply.body).value_or(error);
    } else {
        error = reason = reply.errorText;
    }
    appLogDebug(QStringLiteral("fetchChildFileItems - An error occurred: ") + error);
    co_return FolderListing { {}, reason };
}

QCoro::Task<FileItemList> fetchChildFileItems(FileItemPtr parent, bool dirsOnly)
{
    FolderListing listing = co_await fetchFolderListing(std::move(parent), dirsOnly);
    co_return std::move(listing.items);
}

} // namespace API
