#include "support/bench_support.h"

#include "controller/api.h"

#include <QEventLoop>

#include <QCoroTask>

#include <cstdio>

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
