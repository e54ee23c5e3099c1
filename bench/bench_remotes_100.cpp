// Prints
//   remotes_100 open_ms=<n> about_requests=<n> gui_stall_ms_max=<n> options_page_ms=<n>
// over a real engine with 100 remotes (50 local, 50 alias). open_ms: from opening the remote
// manager until every card shows its usage. about_requests: the "operations/about" requests
// the engine received while the manager opened, reloaded its list and was resized three
// times, counted in the engine's own debug log. gui_stall_ms_max: the longest gap between
// ticks of a 10 ms timer over all of that. options_page_ms: the wizard's Options page of the
// backend with the most options, advanced ones shown, from the pick until it has painted.
#include "controller/api.h"
#include "controller/fetch_remote_list.h"
#include "controller/new_remote_controller.h"
#include "controller/selected_connection.h"
#include "support/bench_support.h"
#include "support/real_engine.h"
#include "util/json.h"
#include "view/components/dialog_overlay.h"
#include "view/remote/new_remote_dialog.h"
#include "view/remote/remote_card_grid.h"
#include "view/remote/remote_manager_dialog.h"
#include "view/remote/remote_panel.h"
#include "view/remote/remote_usage_view.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoroTask>

#include <cstdio>

namespace
{

// Fills a real engine with remotes, opens the remote manager over them, then the new-remote
// wizard, and reads clocks and log counts between the steps. The order in main is fixed, because
// each baseline is taken just before the work it belongs to. TimingApplication keeps the slowest
// event and StallMeter the longest gap, while settle() hands control to the event loop so that
// queued work runs inside the span being measured. A failed set-up or wait ends the run with exit
// code 1 and no result line.
constexpr int kRemotes = 100;

// Times every event it delivers, so that stderr can name the slowest one.
class TimingApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        // An event sent while another is being handled already counts in the outer one's time, so
        // only depth 0 is timed: a 30 ms resize that sends a 20 ms paint gives one entry of 30 ms.
        if (m_depth++ > 0) {
            const bool handled = QApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        QElapsedTimer clock;
        clock.start();
        // Type and class name are read before delivery, since the handler may delete the receiver.
        const int type = event->type();
        const char *name = receiver->metaObject()->className();
        const bool handled = QApplication::notify(receiver, event);
        --m_depth;
        const qint64 ms = clock.elapsed();
        // Of equal times the first is kept, and an event under 1 ms is not recorded, as elapsed()
        // gives whole milliseconds.
        if (ms > m_slowestMs) {
            m_slowestMs = ms;
            m_slowest = QStringLiteral("%1 to %2").arg(type).arg(QLatin1String(name));
        }
        return handled;
    }
    void resetSlowest()
    {
        m_slowestMs = 0;
        m_slowest.clear();
    }
    QString slowest() const { return QStringLiteral("%1 ms (event %2)").arg(m_slowestMs).arg(m_slowest); }

private:
    int m_depth = 0;
    qint64 m_slowestMs = 0;
    QString m_slowest;
};

// Waits by running an event loop; a plain sleep would hold up timers and painting and show up as a
// stall itself.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Returns the total since the engine began its log, or -1 if the log can't be opened, so a caller
// needs two readings to get the requests of one span.
int aboutRequests(const QString &log)
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return int(file.readAll().count("\"operations/about\": with parameters"));
}

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before the application object exists, which loads the platform plugin; a value
    // from the caller's environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimingApplication app(argc, argv);
    // Declared before the engine, so the directory holding its log is removed only after the
    // engine object is destroyed.
    QTemporaryDir logs;
    const QString log = logs.filePath(QStringLiteral("engine.log"));
    RealEngine engine;
    RealEngine::Options options;
    // The request lines that aboutRequests() looks for are debug output, which needs -vv.
    options.extraArgs = { QStringLiteral("-vv"), QStringLiteral("--log-file=") + log };
    if (!engine.start(options)) {
        std::fprintf(stderr, "engine: %s\n", qPrintable(engine.error()));
        return 1;
    }
    for (int i = 0; i < kRemotes; ++i) {
        const QString folder = engine.dataDir() + QStringLiteral("/folder_%1").arg(i);
        QDir().mkpath(folder);
        Json parameters = Json::object();
        // Odd numbers become aliases of their own folder, even ones plain local remotes: i = 7
        // gives remote_007, an alias of folder_7.
        const bool alias = i % 2;
        if (alias)
            parameters["remote"] = folder.toStdString();
        int status = 0;
        engine.rc(QStringLiteral("config/create"),
            Json { { "name", QStringLiteral("remote_%1").arg(i, 3, 10, QLatin1Char('0')).toStdString() },
                { "type", alias ? "alias" : "local" }, { "parameters", parameters } },
            &status);
        if (status != 200) {
            std::fprintf(stderr, "config/create failed: %d\n", status);
            return 1;
        }
    }
    ConnectionInfo connection = engine.connection();
    connection.setOs(QStringLiteral("linux"));
    connection.setIsInternal(true);
    SelectedConnection::instance().set(connection);
    API::updateConnectionInfo();
    // As at start-up: the catalogue and the list are loaded before anything opens.
    QCoro::waitFor(NewRemoteController::instance().init());
    QCoro::waitFor(fetchRemoteListProvider().fetchAllRemoteDetails());
    // With any other number of remotes the figures would describe a different load, and the wait
    // for exactly kRemotes cards might not end.
    if (fetchRemoteListProvider().remoteItems().size() != kRemotes) {
        std::fprintf(stderr, "listed %lld remotes\n", qlonglong(fetchRemoteListProvider().remoteItems().size()));
        return 1;
    }

    QWidget window;
    window.resize(1280, 1000);
    window.show();
    settle(200);
    // Taken after the window has settled, so requests logged by then are left out: 12 before and
    // 112 after would be reported as 100.
    const int aboutBefore = aboutRequests(log);

    StallMeter stalls;
    app.resetSlowest();
    bool reloaded = false;
    // Connected before the manager opens, so a reload that ends while the cards are still being
    // waited for is remembered in the flag.
    QObject::connect(&fetchRemoteListProvider(), &FetchRemoteList::changed, [&reloaded] { reloaded = true; });
    QElapsedTimer clock;
    clock.start();
    QPointer<DialogOverlay> overlay = RemoteManagerDialog::show(&window);
    const qint64 showCallMs = clock.elapsed();
    auto *manager = overlay->findChild<RemoteManagerDialog *>();
    // The size test comes first because an empty grid has no pending card and would pass as
    // complete. Any phase other than pending counts as shown.
    const auto everyCardShowsUsage = [manager] {
        const QList<RemotePanel *> cards = manager->grid()->cards();
        if (cards.size() != kRemotes)
            return false;
        for (RemotePanel *card : cards)
            if (card->usageView()->phase() == RemoteUsageView::Phase::pending)
                return false;
        return true;
    };
    if (!waitUntil(everyCardShowsUsage)) {
        std::fprintf(stderr, "the cards never showed their usage\n");
        return 1;
    }
    const qint64 openMs = clock.elapsed();
    // Read without a reset, so the later managerStall still covers the opening as well as the
    // resizes.
    const qint64 openStall = stalls.longestMs();
    if (!waitUntil([&reloaded] { return reloaded; })) {
        std::fprintf(stderr, "the manager's reload never finished\n");
        return 1;
    }
    // Each size gets its own stretch of event loop, so that the layout and requests it causes are
    // handled before the next one replaces it.
    for (const QSize size : { QSize(900, 700), QSize(1400, 1000), QSize(1000, 820) }) {
        window.resize(size);
        settle(150);
    }
    // Gives late requests time to reach the log before the second count, which is taken while the
    // manager is still open.
    settle(300);
    const int requests = aboutRequests(log) - aboutBefore;
    const qint64 managerStall = stalls.longestMs();
    const QString slowestManagerEvent = app.slowest();
    overlay->dismiss();
    settle(100);

    // The backend with the most options in the catalogue.
    const QList<ProviderItem> catalogue = NewRemoteController::instance().providers();
    // Ties keep the earlier entry: option counts 3, 8, 8 give index 1. The same index is handed to
    // the wizard, which therefore has to list providers in catalogue order.
    int biggest = 0;
    for (int i = 1; i < catalogue.size(); ++i)
        if (catalogue.at(i).Options.size() > catalogue.at(biggest).Options.size())
            biggest = i;
    overlay = NewRemoteDialog::show(&window, {}, QStringLiteral("New Remote"));
    auto *wizard = overlay->findChild<NewRemoteDialog *>();
    settle(200);
    // Drops the stalls of closing the manager and opening the wizard; the manager's own figure is
    // already saved in managerStall.
    stalls.reset();
    clock.restart();
    // The four readings below add up from one restart: pick 40 and advanced 100 mean that showing
    // the advanced options took 60 ms.
    wizard->onSelectedProvider(biggest);
    const qint64 pickMs = clock.elapsed();
    wizard->setShowAdvanced(true);
    const qint64 advancedMs = clock.elapsed();
    wizard->goToPage(2);
    const qint64 pageMs = clock.elapsed();
    // repaint() draws before it returns, whereas update() would only queue the painting and leave
    // it out of optionsMs.
    window.repaint();
    const qint64 optionsMs = clock.elapsed();
    std::fprintf(stderr, "options: pick %lld, advanced %lld, page %lld, painted %lld ms\n", qlonglong(pickMs),
        qlonglong(advancedMs), qlonglong(pageMs), qlonglong(optionsMs));
    const qint64 stallMs = std::max(managerStall, stalls.longestMs());
    overlay->dismiss();
    settle(50);

    std::printf("remotes_100 open_ms=%lld about_requests=%d gui_stall_ms_max=%lld options_page_ms=%lld\n",
        qlonglong(openMs), requests, qlonglong(stallMs), qlonglong(optionsMs));
    std::fprintf(
        stderr, "manager show() %lld ms, stall while opening %lld ms\n", qlonglong(showCallMs), qlonglong(openStall));
    std::fprintf(stderr, "slowest event around the manager: %s\n", qPrintable(slowestManagerEvent));
    std::fprintf(stderr, "manager stall %lld ms; options page of %s with %lld options\n", qlonglong(managerStall),
        qPrintable(catalogue.at(biggest).Name), qlonglong(catalogue.at(biggest).Options.size()));
    return 0;
}
