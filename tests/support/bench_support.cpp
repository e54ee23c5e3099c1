#include "support/bench_support.h"

#include "controller/api.h"
#include "controller/engine_transport.h"

#include <QEventLoop>

#include <QCoroTask>

#include <cstdio>
#include <mutex>

StallMeter::StallMeter()
{
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { m_longest = std::max(m_longest, m_clock.restart()); });
    m_clock.start();
    m_timer.start();
}

void StallMeter::reset()
{
    m_longest = 0;
    m_clock.restart();
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, [&] { loop.exit(1); });
    check.start();
    return loop.exec() == 0;
}

bool rawLocalListing(const QString &enginePath)
{
    Json body = Json::object();
    body["fs"] = "/";
    body["remote"] = enginePath.toStdString();
    const API::EngineReply reply = QCoro::waitFor(API::post(QStringLiteral("operations/list"), std::move(body)));
    if (!reply.ok())
        std::fprintf(stderr, "raw listing failed: %d %s\n", reply.status, qPrintable(reply.errorText));
    return reply.ok();
}

namespace
{

std::mutex g_shareMutex;
ListingEngineShare g_share; // guarded by g_shareMutex

void noteFinished(const QByteArray &url, std::chrono::microseconds engineTime)
{
    if (!url.endsWith("/operations/list"))
        return;
    const std::lock_guard lock(g_shareMutex);
    g_share.longestMs = std::max(g_share.longestMs, engineTime.count() / 1000.0);
    ++g_share.requests;
}

} // namespace

void watchListingEngineShare()
{
    API::EngineTransport::setFinishObserver(&noteFinished);
}

ListingEngineShare takeListingEngineShare()
{
    const std::lock_guard lock(g_shareMutex);
    return std::exchange(g_share, ListingEngineShare {});
}

double medianOf(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}
