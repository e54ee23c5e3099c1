#include "controller/api_listing.h"

#include "controller/api.h"
#include "model/listing_entry_names.h"
#include "model/listing_reader.h"
#include "util/app_log.h"
#include "util/heap_reuse.h"
#include "util/json.h"

#include <QCoreApplication>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <QCoroFuture>

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

namespace API
{

namespace
{

struct DecodedList {
    FileItemList items;
    QString error; // empty on success
    bool tooManyEntries = false;
};

// Up to four threads build the items of a big listing; more add little, as the engine's
// answer is only one copy in memory to read.
const int kDecodeThreads = std::clamp(QThread::idealThreadCount() / 2, 1, 4);

DecodedList decodeListing(const QByteArray &body, const FileItemPtr &parent)
{
    DecodedList out;
    try {
        out.items = ListingReader(listingLimits().maxEntries).read(body, kDecodeThreads);
    } catch (const ListingReader::TooManyEntries &e) {
        out.error = e.text();
        out.tooManyEntries = true;
        return out;
    } catch (const DecodeError &e) {
        out.error = e.text();
        return out;
    }
    // Every listing passes here once its entries are read and before anything joins their
    // names into paths. The parent and Remote are set here and not on the threads that
    // built the items: those would all count references to the one parent and its one
    // Remote text at once.
    for (const FileItemPtr &item : std::as_const(out.items)) {
        if (!item->ID)
            item->ID = item->Path; // shares Path's text
        item->Remote = parent->Remote;
        item->Parent = parent;
    }
    return out;
}

// A minute after the last big listing, what its decoding keeps for the next one goes back.
void releaseBuffersWhenIdle()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(app);
        timer->setSingleShot(true);
        timer->setInterval(std::chrono::minutes(1));
        QObject::connect(timer, &QTimer::timeout, app, [] { releaseListingBuffers(); });
    }
    timer->start();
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
    DecodedList decoded = co_await future;
    releaseBuffersWhenIdle();
    co_return decoded;
}

} // namespace

void releaseListingBuffers()
{
    heapReuse::returnFreedMemory();
}

ListingLimits &listingLimits()
{
    static ListingLimits limits;
    return limits;
}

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

    RequestOptions options;
    options.maxBodyBytes = listingLimits().maxAnswerBytes;
    options.silenceTimeout = timeouts().listingSilence;
    options.heardBytes = timeouts().listingHeardBytes;
    // Named in the failures that are the engine's fault, not the folder's.
    const QString engine = serverURL();
    const QString folder = listingFs(*parent->Remote) + parent->Path;
    EngineReply reply = co_await post(QStringLiteral("operations/list"), std::move(body), options);
    QString error;
    QString reason;
    if (reply.ok()) {
        const QByteArray answer = std::exchange(reply.body, QByteArray());
        DecodedList decoded = co_await decodeOffThread(answer, parent);
        if (decoded.error.isEmpty()) {
            // Every listing passes here: what a name can't be is never shown, joined or followed.
            listingEntryNames::dropUnsoundNames(decoded.items, parent->Path);
            co_return FolderListing { std::move(decoded.items), std::nullopt };
        }
        error = reason = decoded.tooManyEntries
            ? QStringLiteral("The engine at %1 listed more than %2 entries for %3; the listing was stopped")
                  .arg(engine)
                  .arg(qulonglong(listingLimits().maxEntries))
                  .arg(folder)
            : decoded.error;
    } else if (reply.tooLarge) {
        error = reason = QStringLiteral("The engine at %1 answered more than %2 MB for %3; the listing was stopped")
                             .arg(engine)
                             .arg(listingLimits().maxAnswerBytes / (1024 * 1024))
                             .arg(folder);
    } else if (reply.timedOut) {
        error = reason = QStringLiteral("The engine at %1 sent less than %2 KB in %3 s while listing %4; the "
                                        "listing was stopped")
                             .arg(engine)
                             .arg(timeouts().listingHeardBytes / 1024.0)
                             .arg(std::chrono::duration<double>(timeouts().listingSilence).count())
                             .arg(folder);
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
