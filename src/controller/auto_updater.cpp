#include "controller/auto_updater.h"

#include <stdexcept>

AutoUpdater &AutoUpdater::instance()
{
    static AutoUpdater updater;
    return updater;
}

AutoUpdater::AutoUpdater() = default;

void AutoUpdater::setFeedURL(const QUrl &feed)
{
    m_feed = feed;
}

void AutoUpdater::setScheduledCheckInterval(int seconds)
{
    m_schedule.setInterval(seconds * 1000);
}

QCoro::Task<> AutoUpdater::checkForUpdates()
{
    throw std::runtime_error("no update feed");
    co_return;
}
