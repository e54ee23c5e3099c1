// The explorer over a local folder of 100,000 files and 200 folders, through the real
// engine, and prints
//   explorer_100k engine_ms=<n> shown_ms=<n> overhead_pct=<n> sort_ms_max=<n> select_all_ms=<n> gui_stall_ms_max=<n>
// shown_ms: from the navigation of a tab view to its table holding every row; engine_ms:
// the engine's share of the navigation's listing (libcurl's time from starting the request
// to its last byte); overhead_pct: what the explorer adds to that share, against it. All
// three are medians of fifteen rounds. The engine alone takes 1.0 to 2.2 s for this folder
// from one request to the next, far more than what the explorer adds, so each round
// compares the navigation with its own request. The bare listing (the raw POST through the
// same client) is taken in turns and goes to stderr with the best of each side compared.
// sort_ms_max: the slowest header click of the four columns, each ascending and
// descending, until the table shows the new order. select_all_ms: the select-all check
// box until every row is selected and the table has painted. gui_stall_ms_max: the
// longest gap between ticks of a 10 ms timer while the tab view works. To stderr: the
// longest stall of each phase beside that of the bare listing call (the engine client
// reading the 20 MB answer), and the time the table model takes to order and show a
// listing.
#include "controller/api.h"
#include "controller/api_listing.h"
#include "controller/selected_connection.h"
#include "l10n/localization_notifier.h"
#include "model/file_table_model.h"
#include "support/bench_support.h"
#include "support/real_engine.h"
#include "util/heap_reuse.h"
#include "view/explorer/explorer_list_view.h"
#include "view/explorer/explorer_view.h"
#include "view/explorer/file_table_view.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <QCoroTask>

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace
{

constexpr int kFiles = 100000;
constexpr int kRounds = 15;
constexpr int kFolders = 200;

bool makeFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
    const QByteArray base = QFile::encodeName(path);
    for (int i = 0; i < kFiles; ++i) {
        char name[32];
        // Sizes and names vary, so that every column has something to order.
        std::snprintf(name, sizeof name, "/file_%06d.%s", (i * 7919) % kFiles, i % 3 ? "txt" : "jpg");
        const int fd = ::open((base + name).constData(), O_CREAT | O_WRONLY, 0644);
        if (fd < 0)
            return false;
        if (i % 5 == 0 && ::write(fd, "payload", size_t(i % 7 + 1)) < 0) {
            ::close(fd);
            return false;
        }
        ::close(fd);
    }
    for (int i = 0; i < kFolders; ++i)
        if (!QDir().mkpath(path + QStringLiteral("/folder_%1").arg(i, 3, 10, QLatin1Char('0'))))
            return false;
    return true;
}

FileItemPtr localFolder(const QString &path)
{
    return FileItem::create(
        path, true, QString(), QString(), path.section(QLatin1Char('/'), -1), path, -1, QStringLiteral("/"));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    heapReuse::keepFreedMemory(); // as the application does at start
    QApplication app(argc, argv);
    RealEngine engine;
    if (!engine.start()) {
        std::fprintf(stderr, "engine: %s\n", qPrintable(engine.error()));
        return 1;
    }
    ConnectionInfo connection = engine.connection();
    connection.setOs(QStringLiteral("linux"));
    SelectedConnection::instance().set(connection);
    API::updateConnectionInfo();
    const QString folder = engine.dataDir() + QStringLiteral("/big");
    const QString small = engine.dataDir() + QStringLiteral("/small");
    if (!makeFolder(folder) || !QDir().mkpath(small)) {
        std::fprintf(stderr, "could not create %s\n", qPrintable(folder));
        return 1;
    }
    // The new folder's metadata is written back in the first half minute; flushed now, the
    // writeback does not fall into the first rounds of only one of the two measurements.
    ::sync();
    const QString bigPath = folder.mid(1);
    const QString smallPath = small.mid(1);
    const int expectedRows = kFiles + kFolders + 1; // the ".." row

    ExplorerView view(ExplorerViewLayout::horizontal,
        { RemoteItem(QStringLiteral("/"), QStringLiteral("local"), true, smallPath) }, 0, 0, {}, {});
    view.resize(1400, 900);
    view.show();
    auto *table = static_cast<ExplorerListView *>(view.listView());
    FileTableModel *model = table->model();
    if (!waitUntil([&] { return !table->isLoading(); })) {
        std::fprintf(stderr, "the start folder never showed\n");
        return 1;
    }

    // The bare listing and the explorer's take turns, so a slower spell of the shared
    // machine falls on both alike.
    StallMeter stalls;
    qint64 stallMs = 0;
    qint64 navigationStallMs = 0;
    qint64 navigationStallCpuMs = 0;
    qint64 sortStallMs = 0;
    qint64 sortStallCpuMs = 0;
    watchListingEngineShare();
    ListingRounds rounds;
    int navigationRequests = 0;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        if (!rawLocalListing(bigPath))
            return 1;
        rounds.addBare(clock.nsecsElapsed() / 1e6);

        stalls.reset();
        takeListingEngineShare();
        clock.restart();
        view.onFolderSelectedByTreeView(localFolder(bigPath));
        if (!waitUntil([&] { return !table->isLoading() && model->rowCount() == expectedRows; })) {
            std::fprintf(stderr, "the table shows %d rows, expected %d\n", model->rowCount(), expectedRows);
            return 1;
        }
        const double navigationMs = clock.nsecsElapsed() / 1e6;
        if (stalls.longestMs() > navigationStallMs) {
            navigationStallMs = stalls.longestMs();
            navigationStallCpuMs = stalls.longestCpuMs();
        }
        // The longest listing of the navigation is the one the table waited for.
        const ListingEngineShare share = takeListingEngineShare();
        if (share.requests < 1) {
            std::fprintf(stderr, "the navigation sent no listing\n");
            return 1;
        }
        navigationRequests = std::max(navigationRequests, share.requests);
        rounds.addCall(navigationMs, share.longestMs);
        if (round < kRounds - 1) {
            view.onFolderSelectedByTreeView(localFolder(smallPath));
            waitUntil([&] { return !table->isLoading() && model->rowCount() == 1; });
        }
    }

    // Header clicks: each column ascending then descending (Name starts ascending, so its
    // first click gives descending and its second ascending).
    QHeaderView *header = table->tableView()->horizontalHeader();
    qint64 sortMs = 0;
    QString sortClicks;
    for (int column = FileTableModel::nameColumn; column <= FileTableModel::sizeColumn; ++column) {
        for (int click = 0; click < 2; ++click) {
            QSignalSpy shown(table, &ExplorerListView::listingShown);
            stalls.reset();
            QElapsedTimer clock;
            clock.start();
            const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
            if (!waitUntil([&] { return !shown.isEmpty() && !table->isLoading(); })) {
                std::fprintf(stderr, "sort of column %d never showed\n", column);
                return 1;
            }
            QCoreApplication::processEvents();
            sortMs = std::max(sortMs, clock.elapsed());
            sortClicks += QStringLiteral(" %1").arg(clock.elapsed());
            if (stalls.longestMs() > sortStallMs) {
                sortStallMs = stalls.longestMs();
                sortStallCpuMs = stalls.longestCpuMs();
            }
            if (model->rowCount() != expectedRows) {
                std::fprintf(stderr, "sort lost rows: %d\n", model->rowCount());
                return 1;
            }
        }
    }

    stalls.reset();
    QElapsedTimer clock;
    clock.start();
    model->setSelectAll(Qt::Checked);
    table->tableView()->viewport()->repaint();
    QCoreApplication::processEvents();
    const qint64 selectAllMs = clock.elapsed();
    const qint64 selectAllStallMs = stalls.longestMs();
    stallMs = std::max({ navigationStallMs, sortStallMs, selectAllStallMs });
    if (model->selection().size() != expectedRows - 1) {
        std::fprintf(stderr, "select-all selected %lld rows\n", qlonglong(model->selection().size()));
        return 1;
    }

    // The same listing without the explorer: what the engine client alone holds the loop.
    qint64 listingStallMs = 0;
    qint64 modelMs = 0;
    {
        const FileItemPtr parent = localFolder(bigPath);
        FileItemList items;
        for (int round = 0; round < 3; ++round) {
            items.clear();
            stalls.reset();
            items = QCoro::waitFor(fetchChildFileItems(parent, false));
            listingStallMs = std::max(listingStallMs, stalls.longestMs());
        }
        FileTableModel spare(localizationProvider().value());
        QElapsedTimer modelClock;
        modelClock.start();
        spare.setListing(parent, std::move(items));
        modelMs = modelClock.elapsed();
    }

    std::fprintf(stderr, "header clicks (ms):%s\n", qPrintable(sortClicks));
    std::printf("explorer_100k engine_ms=%.0f shown_ms=%.0f overhead_pct=%.1f sort_ms_max=%lld select_all_ms=%lld "
                "gui_stall_ms_max=%lld\n",
        rounds.engineMs(), rounds.callMs(), rounds.overheadPct(), qlonglong(sortMs), qlonglong(selectAllMs),
        qlonglong(stallMs));
    rounds.printSpread("navigation");
    std::fprintf(stderr, "listings per navigation: %d at most\n", navigationRequests);
    std::fprintf(stderr,
        "longest stalls: %lld ms navigating (the event loop's thread ran %lld ms of it), %lld ms sorting (ran %lld "
        "ms), %lld ms selecting all; %lld ms in the listing call alone; the table model takes a listing in %lld ms\n",
        qlonglong(navigationStallMs), qlonglong(navigationStallCpuMs), qlonglong(sortStallMs),
        qlonglong(sortStallCpuMs), qlonglong(selectAllStallMs), qlonglong(listingStallMs), qlonglong(modelMs));
    return 0;
}
