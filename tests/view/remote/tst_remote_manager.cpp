// ctest-labels: gui;engine
#include "controller/fetch_remote_list.h"
#include "controller/new_remote_controller.h"
#include "l10n/localization_notifier.h"
#include "model/preferences.h"
#include "support/fake_engine.h"
#include "support/open_dialogs.h"
#include "support/real_engine.h"
#include "util/json.h"
#include "view/components/dialog_overlay.h"
#include "view/components/snack_bar.h"
#include "view/explorer/explorer_panel_view.h"
#include "view/main_menu_bar.h"
#include "view/remote/compact_remote_cards.h"
#include "view/remote/new_remote_dialog.h"
#include "view/remote/new_remote_tile.h"
#include "view/remote/remote_card_grid.h"
#include "view/remote/remote_manager_dialog.h"
#include "view/remote/remote_panel.h"
#include "view/remote/remote_usage_view.h"
#include "view/remote/usage_figure_line.h"
#include "view/ribbon_button.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <QCoroTask>

#include <algorithm>
#include <memory>

namespace
{

// findChildren searches the whole subtree and takes hidden labels too, so the result is a flat
// list in tree order. Callers therefore ask whether it contains a text and do not rely on a
// position.
QStringList labelTexts(QWidget *root)
{
    QStringList out;
    for (QLabel *label : root->findChildren<QLabel *>())
        out << label->text();
    return out;
}

// Joins each figure line into one comparable string: a line labelled Used with the size text "40
// B" becomes "Used=40 B". A view without figure lines gives an empty list, which is how the tests
// see that nothing was measured.
QStringList figureTexts(RemoteUsageView *usage)
{
    QStringList out;
    for (UsageFigureLine *line : usage->figureLines())
        out << line->label() + QLatin1Char('=') + line->sizeText();
    return out;
}

// Keeps the grid's own card order, so a comparison with a fixed list checks the order as well as
// the set of remotes.
QStringList cardNames(RemoteCardGrid *grid)
{
    QStringList out;
    for (RemotePanel *card : grid->cards())
        out << card->remote().remoteName;
    return out;
}

// True once no card is pending. A card that ended as notMeasured counts as shown, and a grid
// without cards is true at once, so this tells that the answers are in, not that they were good.
bool usageShown(RemoteCardGrid *grid)
{
    for (RemotePanel *card : grid->cards())
        if (card->usageView()->phase() == RemoteUsageView::Phase::pending)
            return false;
    return true;
}

} // namespace

// Runs the remote manager, its cards and the panes against one real engine that is started once
// and shared by the tests. Each test gets a fresh window and empty preferences. A test that needs
// scripted answers selects a FakeEngine for its own duration and must end with selectRealEngine(),
// or the next test would find neither the remotes disk, mem and shortcut nor the engine whose log
// is counted.
class TestRemoteManager : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void cardsShowEachRemotesUsage();
    void pieSectionsAsATable_data();
    void pieSectionsAsATable();
    void measuresFollowTheCardWidth_data();
    void measuresFollowTheCardWidth();
    void longNameIsCutWithTheWholeNameInItsTooltip();
    void usageIsAskedOncePerShowing();
    void lateUsageAnswersAreDropped();
    void aFailedUsageIsAskedAgainOnlyWhenTheUserSaysSo();
    void deleteAsksFirstAndRemovesTheCard();
    void deleteSaysWhatStillUsesTheRemote();
    void refusedDeleteKeepsTheCard();
    void editAndTheNewRemoteTileOpenTheWizard();
    void openClosesTheManagerAndOpensInPaneZero();
    void compactCardsOpenIntoTheirOwnPane();
    void ribbonAndPaneOpenTheViews();

private:
    RemoteManagerDialog *openManager();
    int aboutRequests() const;
    void selectRealEngine();

    // Declared before the engine so that it is destroyed after it: the engine writes its log into
    // this directory, and the preferences file lies there too.
    QTemporaryDir m_dir;
    RealEngine m_engine;
    std::unique_ptr<QWidget> m_window;
    // Becomes null by itself when the overlay is deleted. The tests wait on !m_overlay to know
    // that the manager and its cards are really gone, not merely dismissed.
    QPointer<DialogOverlay> m_overlay;
};

void TestRemoteManager::initTestCase()
{
    // Comes first so that the clearing in init() and the tabs saved by the panes touch a file in
    // the temporary directory and not the user's own settings.
    setPreferencesFile(m_dir.filePath(QStringLiteral("Tarnwick.conf")));
    RealEngine::Options options;
    // Every rc call is a line of the engine's debug log: the test counts usage requests there.
    options.extraArgs = { QStringLiteral("-vv"), QStringLiteral("--log-file=") + m_dir.filePath("engine.log") };
    QVERIFY2(m_engine.start(options), qPrintable(m_engine.error()));
    // The alias remote below points at this folder, so it must exist for its usage to be measured.
    QVERIFY(QDir().mkpath(m_engine.dataDir() + QStringLiteral("/aliased")));
    // Sends config/create straight to the engine and is true only for status 200, so a refused
    // remote stops the setup here instead of showing up later as a missing card.
    const auto create = [this](const char *name, const char *type, Json parameters) {
        int status = 0;
        m_engine.rc(QStringLiteral("config/create"),
            Json { { "name", name }, { "type", type }, { "parameters", std::move(parameters) } }, &status);
        return status == 200;
    };
    QVERIFY(create("disk", "local", Json::object()));
    QVERIFY(create("mem", "memory", Json::object()));
    QVERIFY(create("shortcut", "alias", Json { { "remote", (m_engine.dataDir() + "/aliased").toStdString() } }));
    qputenv("HOME", m_engine.home().toLocal8Bit());
    // Must follow the three create calls: it loads the remote list that the cards are built from,
    // and a remote added afterwards is seen only after another fetch.
    selectRealEngine();
    QCoro::waitFor(NewRemoteController::instance().init());
}

// Selecting the engine is not enough, because the provider still holds the list it fetched from
// the previous one. The fetch is waited for, so on return the provider has asked the real engine
// again. Tests call it while their FakeEngine is still alive, so the selected engine never
// disappears underneath the provider.
void TestRemoteManager::selectRealEngine()
{
    m_engine.selectAsEmbedded();
    QCoro::waitFor(fetchRemoteListProvider().fetchAllRemoteDetails());
}

void TestRemoteManager::init()
{
    // Opening a remote saves the pane's tabs under keys such as tabs_0. Without this, one test's
    // tabs could be restored in a pane of the next.
    preferences().clear();
    m_window = std::make_unique<QWidget>();
    // At this size the manager's grid has three columns, which the checks on the column count and
    // the tile position rely on.
    m_window->resize(1200, 1000);
    m_window->show();
    // Pies are made only when a card is painted, and an unexposed window paints nothing.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestRemoteManager::cleanup()
{
    // Deletes the widgets still parented to the window, so a test that returned early on a failed
    // check leaves none behind for the next.
    m_window.reset();
}

// Shows the manager over the test window and keeps its overlay in m_overlay, replacing the
// previous one. Returns null if there is no overlay or no dialog in it. The dialog belongs to the
// overlay, so the pointer and any card taken from it are dead once m_overlay is null.
RemoteManagerDialog *TestRemoteManager::openManager()
{
    m_overlay = RemoteManagerDialog::show(m_window.get());
    return m_overlay ? m_overlay->findChild<RemoteManagerDialog *>() : nullptr;
}

// Counts over the whole log since the engine started, so only the difference between two calls
// means something: 7 before and 9 after are two requests. Requests to a FakeEngine do not appear
// here. Returns -1 when the log cannot be opened.
int TestRemoteManager::aboutRequests() const
{
    QFile log(m_dir.filePath("engine.log"));
    if (!log.open(QIODevice::ReadOnly))
        return -1;
    return int(log.readAll().count("\"operations/about\": with parameters"));
}

void TestRemoteManager::cardsShowEachRemotesUsage()
{
    RemoteManagerDialog *manager = openManager();
    QVERIFY(manager);
    RemoteCardGrid *grid = manager->grid();
    QCOMPARE(cardNames(grid), (QStringList { "disk", "mem", "shortcut" }));
    // The three cards fill row 0, so the tile, as cell number 3, falls into row 3 / 3 = 1 and
    // column 3 % 3 = 0. That is x 0 and y one cell plus one spacing.
    QCOMPARE(grid->columnCount(), 3);
    // The new-remote tile takes the cell after the last card; cells are square.
    QCOMPARE(manager->newRemoteTile()->geometry().topLeft(), QPoint(0, grid->cellSize() + RemoteCardGrid::kSpacing));
    QCOMPARE(grid->cards().first()->size(), QSize(grid->cellSize(), grid->cellSize()));
    // The answers come from a real engine process, hence the long limit.
    QTRY_VERIFY_WITH_TIMEOUT(usageShown(grid), 15000);

    RemotePanel *disk = grid->card(QStringLiteral("disk"));
    QCOMPARE(disk->usageView()->phase(), RemoteUsageView::Phase::measured);
    const QStringList figures = figureTexts(disk->usageView());
    // A local disk tells used and free space but no other figure, so there are exactly two lines.
    QCOMPARE(figures.size(), 2);
    QVERIFY(figures.at(0).startsWith(QStringLiteral("Used=")));
    QVERIFY(figures.at(1).startsWith(QStringLiteral("Free=")));
    QVERIFY(disk->editButton() && disk->deleteButton());
    QCOMPARE(disk->openButton()->text(), QStringLiteral("Open"));
    QCOMPARE(disk->typeLabel()->text(), QStringLiteral("local"));
    QVERIFY(disk->iconLabel()->pixmap().width() > 0);
    // The pie comes once the card is painted.
    QTRY_VERIFY(disk->usageView()->chartView());
    QPieSeries *series = disk->usageView()->pieSeries();
    // Slices are made from the computed sections, not from the figure lines: a figure of zero has
    // a line but no section.
    QCOMPARE(series->count(), int(disk->usageView()->pie()->sections.size()));
    // Both sizes are fractions of the same plot area. A hole larger than 0 and smaller than the
    // pie is what makes it a ring.
    QVERIFY(series->holeSize() > 0 && series->holeSize() < series->pieSize());

    // The memory backend answers that it has no usage to tell.
    RemotePanel *mem = grid->card(QStringLiteral("mem"));
    QCOMPARE(mem->usageView()->phase(), RemoteUsageView::Phase::notMeasured);
    QCOMPARE(mem->usageView()->notMeasuredLabel()->text(), QStringLiteral("Not measured"));
    QVERIFY(!mem->usageView()->chartView());
    QVERIFY(figureTexts(mem->usageView()).isEmpty());

    // The overlay is not deleted within the click, so its end is waited for.
    QTest::mouseClick(m_overlay->findChild<QWidget *>(QStringLiteral("managerCloseIcon")), Qt::LeftButton);
    QTRY_VERIFY(!m_overlay);
}

// Each row gives the three amounts and what must come of them. An amount of -1 stands for a figure
// the remote does not tell: it gets neither a slice nor a line. The gap follows the number of
// figure lines, not of slices.
void TestRemoteManager::pieSectionsAsATable_data()
{
    QTest::addColumn<qint64>("used");
    QTest::addColumn<qint64>("free");
    QTest::addColumn<qint64>("other");
    QTest::addColumn<QStringList>("slices"); // "<title>/<value>"
    QTest::addColumn<int>("gap");
    QTest::addColumn<QStringList>("figures");
    QTest::newRow("40/60") << qint64(40) << qint64(60) << qint64(-1) << QStringList { "40.0%/40", "60.0%/60" } << 2
                           << QStringList { "Used=40 B", "Free=60 B" };
    // The shares are taken of used plus free, 40 + 60 = 100, and other is measured against the
    // same 100. So the three titles add up to 150% while the slices still share one ring by value.
    QTest::newRow("with other 50") << qint64(40) << qint64(60) << qint64(50)
                                   << QStringList { "40.0%/40", "60.0%/60", "50.0%/50" } << 3
                                   << QStringList { "Used=40 B", "Free=60 B", "Other=50 B" };
    // Used 0 keeps its line but gets no slice, leaving free alone at 100%. The gap stays 2 because
    // two figures are told.
    QTest::newRow("used 0") << qint64(0) << qint64(100) << qint64(-1) << QStringList { "100.0%/100" } << 2
                            << QStringList { "Used=0 B", "Free=100 B" };
}

// Feeds a view by hand through setUsage(), so no engine is involved, and then checks the lines,
// the slices and where the titles are drawn.
void TestRemoteManager::pieSectionsAsATable()
{
    QFETCH(qint64, used);
    QFETCH(qint64, free);
    QFETCH(qint64, other);
    QFETCH(QStringList, slices);
    QFETCH(int, gap);
    QFETCH(QStringList, figures);
    auto *usage = new RemoteUsageView(false, m_window.get());
    usage->setGeometry(0, 0, 260, 200);
    usage->show();
    StorageUsage answer;
    answer.outcome = StorageUsage::Outcome::measured;
    // The fields go in the order free, other, used, which differs from the order of the table's
    // columns. All three are the same type, so a swap would compile and only show as wrong
    // figures.
    answer.about = RemoteAbout { free, other, used };
    usage->setUsage(answer);
    QCOMPARE(figureTexts(usage), figures);
    QTRY_VERIFY(usage->chartView());
    QStringList got;
    // Values are doubles in the chart and are rounded to compare with the table, giving strings
    // such as "40.0%/40". The border width is the visible gap between the slices.
    for (QPieSlice *slice : usage->pieSeries()->slices()) {
        got << slice->label() + QLatin1Char('/') + QString::number(qRound(slice->value()));
        QCOMPARE(slice->borderWidth(), gap);
    }
    QCOMPARE(got, slices);
    // Each section's title stands just outside the ring by its section: none lies over the
    // ring, and none is cut by the chart's edge.
    const QList<QGraphicsSimpleTextItem *> titles = usage->sectionTitles();
    QCOMPARE(titles.size(), slices.size());
    QTest::qWait(250); // the sections grow for 150 ms
    const QRectF area = usage->chartView()->chart()->plotArea();
    // pieSize is a fraction of the largest circle that fits the plot area. With a plot of 200 by
    // 150 and a pieSize of 0.6 the outer radius is 150 / 2 * 0.6 = 45.
    const double outer = std::min(area.width(), area.height()) / 2 * usage->pieSeries()->pieSize();
    QVERIFY(outer > RemoteUsageView::kHoleRadius);
    for (int i = 0; i < titles.size(); ++i) {
        QCOMPARE(titles.at(i)->text(), slices.at(i).section(QLatin1Char('/'), 0, 0));
        const QRectF box(titles.at(i)->pos(), titles.at(i)->boundingRect().size());
        // Clamping the centre into the box gives the box's nearest point to it. For a centre of
        // (100, 100) and a box from x 150 to 190 and y 90 to 104 that is (150, 100), at distance
        // 50. If this point is outside the ring, the whole title is.
        const QPointF nearest(std::clamp(area.center().x(), box.left(), box.right()),
            std::clamp(area.center().y(), box.top(), box.bottom()));
        const double distance = QLineF(area.center(), nearest).length();
        // The lower bound asks for the gap between ring and title, with 1.5 pixels of tolerance.
        // The upper bound lets a title be pushed out by at most its longer side, so that it still
        // stands by its section.
        QVERIFY2(distance >= outer + RemoteUsageView::kTitleGap - 1.5
                && distance <= outer + RemoteUsageView::kTitleGap + std::max(box.width(), box.height()),
            qPrintable(
                QStringLiteral("%1 at %2 from a ring of %3").arg(titles.at(i)->text()).arg(distance).arg(outer)));
        QVERIFY(QRectF(usage->chartView()->rect()).contains(box));
    }
    // The first slice is normally the used one. When nothing is used it has no slice and the free
    // one moves to the front, so the expected colour changes with it.
    QCOMPARE(usage->pieSeries()->slices().first()->color(), QColor::fromRgba(used ? 0xFF80B9E2 : 0xFFACACAC));
    QCOMPARE(usage->chartView()->chart()->animationDuration(), 150);
    // The compact card shows the lines only.
    auto *compact = new RemoteUsageView(true, m_window.get());
    compact->setGeometry(300, 0, 200, 150);
    compact->show();
    compact->setUsage(answer);
    QCOMPARE(figureTexts(compact), figures);
    // Gives the view time to be painted. Without the wait the missing chart would prove nothing,
    // since a full card has none before its first painting either.
    QTest::qWait(50);
    QVERIFY(!compact->chartView());
}

// The widths stand on both sides of each step: the base goes from 7 to 11 at 100, to 13 between
// 160 and 170 and to 14 between 180 and 200. Scale and spacing change together between 150 and
// 160.
void TestRemoteManager::measuresFollowTheCardWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("base");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("spacing");
    QTest::newRow("99") << 99 << 7 << 0.8 << 1;
    QTest::newRow("100") << 100 << 11 << 0.8 << 1;
    QTest::newRow("150") << 150 << 11 << 0.8 << 1;
    QTest::newRow("160") << 160 << 11 << 1.0 << 4;
    QTest::newRow("170") << 170 << 13 << 1.0 << 4;
    QTest::newRow("180") << 180 << 13 << 1.0 << 4;
    QTest::newRow("200") << 200 << 14 << 1.0 << 4;
}

// Checks the measures a card derives from its width, then that the labels, the icon and the lines
// really use them, for a full and a compact card.
void TestRemoteManager::measuresFollowTheCardWidth()
{
    QFETCH(int, width);
    QFETCH(int, base);
    QFETCH(double, scale);
    QFETCH(int, spacing);
    // On the stack although it has a parent: the card is destroyed first and takes itself out of
    // the window's children, so it is not deleted twice.
    RemotePanel card(fetchRemoteListProvider().getRemoteItem(QStringLiteral("disk")), {}, false, 0, m_window.get());
    card.setGeometry(0, 0, width, width);
    card.show();
    const RemoteCardMeasures m = card.measures();
    QCOMPARE(m.baseSize, base);
    QCOMPARE(m.scale, scale);
    QCOMPARE(m.spacing, spacing);
    // The name is two pixels larger than the base before scaling, and the result is rounded. At
    // width 150 the name gets (11 + 2) * 0.8 = 10.4, so 10 pixels, and the type gets 11 * 0.8 =
    // 8.8, so 9.
    QCOMPARE(card.nameLabel()->font().pixelSize(), qRound((base + 2) * scale));
    QCOMPARE(card.typeLabel()->font().pixelSize(), qRound(base * scale));
    // The measures themselves stay unrounded, and only the labels round them. The line width is
    // 130 * 0.8 = 104.
    if (width == 150) {
        QCOMPARE(m.nameSize(), 10.4);
        QCOMPARE(m.textSize(), 8.8);
        QCOMPARE(m.figureLineWidth(), 104.0);
    }
    if (width == 180) {
        QCOMPARE(m.nameSize(), 15.0);
        QCOMPARE(m.textSize(), 13.0);
    }
    // The full card's icon keeps its size at each width in the table, while the compact card's
    // icon follows the scale: 24 * 0.8 = 19.2 gives 19.
    QCOMPARE(card.iconLabel()->width(), 32);
    RemotePanel compact(fetchRemoteListProvider().getRemoteItem(QStringLiteral("disk")), {}, true, 1, m_window.get());
    compact.setGeometry(0, 0, width, width);
    compact.show();
    QCOMPARE(compact.iconLabel()->width(), qRound(24 * scale));
    QVERIFY(!compact.editButton() && !compact.deleteButton());
    QVERIFY(compact.openButton()->minimumWidth() >= 50 && compact.openButton()->minimumHeight() >= 30);
    // The figure lines carry the answer, so their width can be checked only after the card stops
    // being pending.
    QTRY_VERIFY(compact.usageView()->phase() != RemoteUsageView::Phase::pending);
    for (UsageFigureLine *line : compact.usageView()->figureLines())
        QCOMPARE(line->width(), qRound(130 * scale));
}

void TestRemoteManager::longNameIsCutWithTheWholeNameInItsTooltip()
{
    // Made by hand and not known to the engine. The test needs only the name, so the wait below
    // accepts either end of the usage request.
    const RemoteItem remote(QStringLiteral("a_remote_with_a_name_far_too_long_for_any_card"), QStringLiteral("local"));
    RemotePanel card(remote, {}, false, 0, m_window.get());
    card.setGeometry(0, 0, 200, 200);
    card.show();
    QTRY_VERIFY(card.usageView()->phase() != RemoteUsageView::Phase::pending);
    // U+2026 is the ellipsis character that marks the cut.
    QVERIFY(card.nameLabel()->text().endsWith(QChar(0x2026)));
    QVERIFY(card.nameLabel()->fontMetrics().horizontalAdvance(card.nameLabel()->text()) <= 132);
    QCOMPARE(card.nameToolTip(), remote.remoteName);
    // The enter event is also sent directly, so the label learns of the pointer even where the
    // platform reports no enter for a simulated move.
    QTest::mouseMove(card.nameLabel(), QPoint(5, 5));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), card.nameLabel()->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(card.nameLabel(), &enter);
    QTest::qWait(500);
    // The tooltip has a delay: it must not be there after half a second, but must come within the
    // two seconds that follow.
    QVERIFY(QToolTip::text().isEmpty() || QToolTip::text() != remote.remoteName);
    QTRY_COMPARE_WITH_TIMEOUT(QToolTip::text(), remote.remoteName, 2000);
    // The tooltip is global to the application and would otherwise stay up into the next test.
    QToolTip::hideText();
}

void TestRemoteManager::usageIsAskedOncePerShowing()
{
    // The memory backend measures nothing: the engine refuses its usage, and a refused
    // request is not repeated. Asked once here, it is known before the manager opens.
    QCoro::waitFor(fetchRemoteListProvider().fetchRemoteAbout(QStringLiteral("mem")));
    // Taken after the request for mem, so that one is not part of the differences below.
    const int before = aboutRequests();
    // Must exist before the manager opens, or the reload's signal could be missed.
    QSignalSpy reloaded(&fetchRemoteListProvider(), &FetchRemoteList::changed);
    RemoteManagerDialog *manager = openManager();
    RemoteCardGrid *grid = manager->grid();
    QTRY_VERIFY_WITH_TIMEOUT(usageShown(grid), 15000);
    // The reload the manager starts on opening brings the same remotes: no card is made anew.
    QTRY_VERIFY_WITH_TIMEOUT(!reloaded.isEmpty(), 10000);
    // Leaves time for cards wrongly made anew by the reload to ask. The expected 2 are disk and
    // shortcut, as the refusal of mem is already known.
    QTest::qWait(100);
    QTRY_COMPARE(aboutRequests() - before, 2);
    // Resized three times, the cards change their measures and ask for nothing.
    const RemoteCardMeasures large = grid->cards().first()->measures();
    for (const QSize size : { QSize(600, 560), QSize(900, 800), QSize(420, 420) }) {
        m_window->resize(size);
        QTest::qWait(60);
    }
    // Proves that the resizing really reached the cards. Without it, an unchanged count could just
    // mean that nothing happened.
    QVERIFY(grid->cards().first()->measures() != large);
    QTest::qWait(200);
    QCOMPARE(aboutRequests() - before, 2);
    m_overlay->dismiss();
    QTRY_VERIFY(!m_overlay);
    // Open again: each card that measured is shown again and asks once.
    m_window->resize(1200, 1000);
    manager = openManager();
    QTRY_VERIFY_WITH_TIMEOUT(usageShown(manager->grid()), 15000);
    // Two from the first opening and two from the second. Mem is left out both times.
    QTRY_COMPARE(aboutRequests() - before, 4);
    m_overlay->dismiss();
}

void TestRemoteManager::lateUsageAnswersAreDropped()
{
    FakeEngine fake;
    QVERIFY(fake.listen());
    // The two answers are used in order. The first request gets used 1 after 600 ms and the second
    // gets used 2 at once, so they arrive in the reverse order.
    fake.script(QStringLiteral("operations/about"), 200, R"({"free":10,"used":1,"total":11})", 600);
    fake.script(QStringLiteral("operations/about"), 200, R"({"free":10,"used":2,"total":12})", 0);
    fake.select();
    {
        // Asked twice: the first, slower answer must not overwrite the second.
        RemotePanel card(RemoteItem(QStringLiteral("slow"), QStringLiteral("local")), {}, false, 0, m_window.get());
        card.setGeometry(0, 0, 220, 220);
        card.show();
        // Showing the card has already asked once, so this second request goes out while the first
        // is still waiting for its answer.
        card.refreshUsage();
        QTRY_VERIFY(card.usageView()->phase() == RemoteUsageView::Phase::measured);
        QCOMPARE(figureTexts(card.usageView()).first(), QStringLiteral("Used=2 B"));
        // Outlasts the 600 ms of the first answer, so it has arrived by the second comparison and
        // must have been ignored.
        QTest::qWait(800);
        QCOMPARE(figureTexts(card.usageView()).first(), QStringLiteral("Used=2 B"));
    }
    // A card closed before its answer came: the answer goes nowhere.
    fake.clearScripts();
    fake.script(QStringLiteral("operations/about"), 200, R"({"free":10,"used":1,"total":11})", 300);
    auto *closed
        = new RemotePanel(RemoteItem(QStringLiteral("gone"), QStringLiteral("local")), {}, true, 1, m_window.get());
    closed->show();
    // Two requests came from the card above, and clearing the scripts does not reset the count.
    // Waiting for the third makes sure the request is under way before the card is deleted.
    QTRY_COMPARE(fake.requestsTo(QStringLiteral("operations/about")).size(), 3);
    delete closed;
    // Longer than the 300 ms delay, so the answer arrives while the test still runs, and touching
    // the deleted card would show here.
    QTest::qWait(500);
    selectRealEngine();
}

void TestRemoteManager::deleteAsksFirstAndRemovesTheCard()
{
    // Added behind the provider's back: the card appears only through the reload that the manager
    // starts on opening, which is why it is waited for.
    int status = 0;
    m_engine.rc(QStringLiteral("config/create"),
        Json { { "name", "temp" }, { "type", "alias" }, { "parameters", { { "remote", "/tmp" } } } }, &status);
    QCOMPARE(status, 200);
    RemoteManagerDialog *manager = openManager();
    QTRY_VERIFY_WITH_TIMEOUT(cardNames(manager->grid()).contains(QStringLiteral("temp")), 10000);
    RemotePanel *temp = manager->grid()->card(QStringLiteral("temp"));
    // Cancel leaves everything.
    temp->deleteButton()->click();
    DialogOverlay *confirm = nullptr;
    // Until the confirmation opens, the innermost dialog is the manager's own overlay, so that one
    // is ruled out. The assignment is inside the condition because the macro evaluates it anew on
    // each try.
    QTRY_VERIFY((confirm = innermostDialog(m_window.get())) && confirm != m_overlay);
    QVERIFY(labelTexts(confirm).contains(QStringLiteral("Confirm Delete")));
    QVERIFY(labelTexts(confirm).contains(QStringLiteral("Are you sure you want to delete temp?")));
    QPushButton *remove = confirm->findChild<QPushButton *>(QStringLiteral("deleteButton"));
    QVERIFY(remove->styleSheet().contains(QStringLiteral("#d32f2f")));
    confirm->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
    QTRY_VERIFY(confirm->isFinished());
    // Gives a delete sent by mistake time to reach the engine before it is asked for its list.
    QTest::qWait(100);
    // Asks the engine itself, since the card could remain although the remote is gone. A plain
    // text search will do, as none of the other remote names contains "temp".
    QVERIFY(m_engine.rc(QStringLiteral("config/listremotes"))["remotes"].dump().find("temp") != std::string::npos);

    temp->deleteButton()->click();
    // The cancelled dialog may still exist as a finished one, so a dialog that is not finished is
    // required to be sure of the new one.
    QTRY_VERIFY((confirm = innermostDialog(m_window.get())) && confirm != m_overlay && !confirm->isFinished());
    confirm->findChild<QPushButton *>(QStringLiteral("deleteButton"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(!cardNames(manager->grid()).contains(QStringLiteral("temp")), 10000);
    QVERIFY(m_engine.rc(QStringLiteral("config/listremotes"))["remotes"].dump().find("temp") == std::string::npos);
    // Deleting closes the confirmation only. The manager stays open.
    QVERIFY(m_overlay && !m_overlay->isFinished());
    m_overlay->dismiss();
}

// A remote with a wrong password fails its usage request after the engine's retries, each
// a failed login that counts toward a lock-out on the server: it is not asked again by
// showing its card again, only by the user's Measure again (or an edit).
void TestRemoteManager::aFailedUsageIsAskedAgainOnlyWhenTheUserSaysSo()
{
    const QString reason = QStringLiteral("couldn't connect SSH: ssh: handshake failed: ssh: unable to authenticate, "
                                          "attempted methods [none password], no supported methods remain");
    FakeEngine fake;
    QVERIFY(fake.listen());
    fake.script(QStringLiteral("config/listremotes"), 200, R"({"remotes":["locked"]})");
    fake.script(QStringLiteral("config/get"), 200, R"({"type":"sftp"})");
    fake.script(QStringLiteral("operations/about"), 500,
        QByteArray::fromStdString(Json { { "error", reason.toStdString() }, { "status", 500 } }.dump()));
    fake.select();
    // Loads the scripted list before the manager opens, so the card for locked is there at once
    // and need not be waited for.
    QCoro::waitFor(fetchRemoteListProvider().fetchAllRemoteDetails());

    RemoteManagerDialog *manager = openManager();
    RemotePanel *card = manager->grid()->card(QStringLiteral("locked"));
    QVERIFY(card);
    QTRY_VERIFY_WITH_TIMEOUT(card->usageView()->phase() == RemoteUsageView::Phase::notMeasured, 10000);
    // The reason whole, wrapped on the card and in the tooltip.
    QVERIFY(card->usageView()->failureLabel());
    QCOMPARE(card->usageView()->failureLabel()->text(), reason);
    QVERIFY(card->usageView()->failureLabel()->wordWrap());
    QCOMPARE(card->usageView()->notMeasuredLabel()->toolTip(), reason);
    QCOMPARE(fake.requestsTo(QStringLiteral("operations/about")).size(), 1);

    // Opened again, the card tells the same failure without asking.
    m_overlay->dismiss();
    // The old manager must be gone before the next one opens, as openManager() overwrites
    // m_overlay. The old card goes with it and is looked up again below.
    QTRY_VERIFY(!m_overlay);
    manager = openManager();
    card = manager->grid()->card(QStringLiteral("locked"));
    QTRY_VERIFY(card->usageView()->phase() == RemoteUsageView::Phase::notMeasured);
    QCOMPARE(card->usageView()->failureLabel()->text(), reason);
    // A request sent by mistake would reach the fake engine within this time and raise the count.
    QTest::qWait(200);
    QCOMPARE(fake.requestsTo(QStringLiteral("operations/about")).size(), 1);

    // Measure again asks; an answer that measures ends the failure.
    fake.clearScripts();
    fake.script(QStringLiteral("operations/about"), 200, R"({"free":10,"used":5,"total":15})");
    QVERIFY(card->usageView()->measureAgainButton());
    card->usageView()->measureAgainButton()->click();
    QTRY_VERIFY(card->usageView()->phase() == RemoteUsageView::Phase::measured);
    // The failed request and the one just asked for by the user.
    QCOMPARE(fake.requestsTo(QStringLiteral("operations/about")).size(), 2);
    m_overlay->dismiss();
    QTRY_VERIFY(!m_overlay);
    manager = openManager();
    // A measured card is back to the usual rule and asks once on each opening, so the third
    // request comes without a click.
    QTRY_COMPARE(fake.requestsTo(QStringLiteral("operations/about")).size(), 3);
    m_overlay->dismiss();
    selectRealEngine();
}

// Deleting a remote that a mount or a tab still uses leaves them without it.
void TestRemoteManager::deleteSaysWhatStillUsesTheRemote()
{
    FakeEngine fake;
    QVERIFY(fake.listen());
    fake.script(QStringLiteral("config/listremotes"), 200, R"({"remotes":["busy","idle"]})");
    fake.script(QStringLiteral("config/get"), 200, R"({"type":"local"})");
    fake.script(QStringLiteral("operations/about"), 200, R"({"free":10,"used":5,"total":15})");
    fake.script(QStringLiteral("mount/listmounts"), 200,
        R"({"mountPoints":[{"Fs":"busy:photos","MountPoint":"/mnt/busy"},{"Fs":"idler:","MountPoint":"/mnt/i"}]})");
    fake.select();
    QCoro::waitFor(fetchRemoteListProvider().fetchAllRemoteDetails());
    // The pane is never shown. Its state alone, holding a tab on busy, is what the delete question
    // has to find.
    auto pane = std::make_unique<ExplorerPanelView>(false, 2, m_window.get());
    pane->state()->addTab(QStringLiteral("busy"), QString(), QStringLiteral("local"), false);

    // The expected sentences come from the current localization, so the test does not depend on
    // the language's wording.
    const auto texts = localizationProvider().value();
    // Opens the manager, clicks delete on the named card and returns the question's label texts,
    // one per line, or an empty string if no question came. It cancels and waits until the manager
    // is gone, so each call starts from a clean window. It uses qWaitFor because the QTRY macros
    // return without a value, which a lambda returning a string cannot do.
    const auto confirmation = [&](const QString &name) {
        RemoteManagerDialog *manager = openManager();
        manager->grid()->card(name)->deleteButton()->click();
        DialogOverlay *confirm = nullptr;
        const bool opened = QTest::qWaitFor([&] { return (confirm = innermostDialog(m_window.get())) != m_overlay; });
        const QStringList texts = opened ? labelTexts(confirm) : QStringList();
        if (opened)
            confirm->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
        m_overlay->dismiss();
        (void)QTest::qWaitFor([&] { return !m_overlay; });
        return texts.join(QLatin1Char('\n'));
    };
    // One mount is of "busy:photos", a folder inside the remote, and still counts as using it. The
    // remote's name is the part before the colon.
    const QString busy = confirmation(QStringLiteral("busy"));
    QVERIFY2(busy.contains(texts->sureToDelete(QStringLiteral("busy"))), qPrintable(busy));
    QVERIFY2(busy.contains(texts->remoteIsMounted()), qPrintable(busy));
    QVERIFY2(busy.contains(texts->remoteIsOpenInPane()), qPrintable(busy));
    // "idler:" only begins like "idle": no mount of "idle", and no tab.
    const QString idle = confirmation(QStringLiteral("idle"));
    QVERIFY2(idle.contains(texts->sureToDelete(QStringLiteral("idle"))), qPrintable(idle));
    QVERIFY2(!idle.contains(texts->remoteIsMounted()), qPrintable(idle));
    QVERIFY2(!idle.contains(texts->remoteIsOpenInPane()), qPrintable(idle));
    // Both questions were cancelled, so no delete may have been sent.
    QVERIFY(fake.requestsTo(QStringLiteral("config/delete")).isEmpty());
    // Destroyed before the real list is loaded, so the pane does not react to that change.
    pane.reset();
    selectRealEngine();
}

void TestRemoteManager::refusedDeleteKeepsTheCard()
{
    FakeEngine fake;
    QVERIFY(fake.listen());
    fake.script(QStringLiteral("config/listremotes"), 200, R"({"remotes":["locked"]})");
    fake.script(QStringLiteral("config/get"), 200, R"({"type":"local"})");
    fake.script(QStringLiteral("operations/about"), 200, R"({"free":10,"used":5,"total":15})");
    // The engine refuses the delete, for which the user must get a message and keep the card.
    fake.script(QStringLiteral("config/delete"), 500, R"({"error":"permission denied","status":500})");
    fake.select();
    QCoro::waitFor(fetchRemoteListProvider().fetchAllRemoteDetails());

    RemoteManagerDialog *manager = openManager();
    RemotePanel *locked = manager->grid()->card(QStringLiteral("locked"));
    QVERIFY(locked);
    locked->deleteButton()->click();
    // While no question is open, the innermost dialog is the manager itself, so the delete button
    // is looked for only after it changes.
    QTRY_VERIFY(innermostDialog(m_window.get()) != m_overlay);
    innermostDialog(m_window.get())->findChild<QPushButton *>(QStringLiteral("deleteButton"))->click();
    QTRY_VERIFY(m_window->findChild<SnackBar *>());
    QCOMPARE(m_window->findChild<SnackBar *>()->message(), QStringLiteral("Failed to delete remote"));
    QCOMPARE(fake.requestsTo(QStringLiteral("config/delete")).size(), 1);
    QCOMPARE(cardNames(manager->grid()), QStringList { "locked" });
    m_overlay->dismiss();
    selectRealEngine();
}

// Both ways lead to the same wizard, told apart by its edit mode and title. The dialogs are looked
// up right after the click without waiting, so opening has to happen within the click.
void TestRemoteManager::editAndTheNewRemoteTileOpenTheWizard()
{
    RemoteManagerDialog *manager = openManager();
    manager->grid()->card(QStringLiteral("shortcut"))->editButton()->click();
    DialogOverlay *wizard = innermostDialog(m_window.get());
    QVERIFY(wizard && wizard != m_overlay);
    NewRemoteDialog *edit = wizard->findChild<NewRemoteDialog *>();
    QVERIFY(edit);
    QVERIFY(edit->state().isEditMode());
    QCOMPARE(edit->state().remoteName(), QStringLiteral("shortcut"));
    QVERIFY(labelTexts(wizard).contains(QStringLiteral("Edit Remote")));
    wizard->dismiss();
    // The first wizard must be finished before the second opens, or innermostDialog() could still
    // give the old one.
    QTRY_VERIFY(wizard->isFinished());

    QTest::mouseClick(manager->newRemoteTile(), Qt::LeftButton);
    wizard = innermostDialog(m_window.get());
    QVERIFY(wizard && wizard != m_overlay);
    QVERIFY(!wizard->findChild<NewRemoteDialog *>()->state().isEditMode());
    QVERIFY(labelTexts(wizard).contains(QStringLiteral("New Remote")));
    wizard->dismiss();
    m_overlay->dismiss();
}

void TestRemoteManager::openClosesTheManagerAndOpensInPaneZero()
{
    // Created with true this pane starts with a tab of its own, unlike those created with false,
    // which start empty. Index 0 is the pane that the manager opens remotes in.
    auto *pane = new ExplorerPanelView(true, 0, m_window.get());
    pane->setGeometry(0, 0, 600, 800);
    pane->show();
    QTRY_COMPARE(pane->state()->tabs().size(), 1); // the Local Disk tab
    RemoteManagerDialog *manager = openManager();
    manager->grid()->card(QStringLiteral("shortcut"))->openButton()->click();
    QTRY_VERIFY(!m_overlay);
    QCOMPARE(pane->state()->tabs().size(), 2);
    QCOMPARE(pane->state()->tabs().at(1).tabLabel, QStringLiteral("shortcut"));
    QCOMPARE(pane->state()->tabs().at(1).remoteType(), QStringLiteral("alias"));
    QCOMPARE(pane->selectedTabIndex(), 1);
    // Only the remote's tab is saved, not the Local Disk one. The entry is name, type and path
    // joined by slashes, and the path is empty here.
    QCOMPARE(preferences().value(QStringLiteral("tabs_0")).toStringList(), QStringList { "shortcut/alias/" });
    // Deleting it by hand is fine although it has a parent: it leaves the window's children first.
    delete pane;
}

void TestRemoteManager::compactCardsOpenIntoTheirOwnPane()
{
    // Without any tab the pane shows its empty view, which holds the compact cards as long as
    // there are remotes.
    auto *pane = new ExplorerPanelView(false, 1, m_window.get());
    pane->setGeometry(0, 0, 650, 700);
    pane->show();
    QVERIFY(pane->state()->tabs().isEmpty());
    QVERIFY(!pane->addYourStorageCard());
    CompactRemoteCards *cards = pane->remoteCards();
    QVERIFY(cards);
    RemoteCardGrid *grid = cards->grid();
    QCOMPARE(cardNames(grid), (QStringList { "disk", "mem", "shortcut" }));
    QCOMPARE(grid->columnCount(), 3);
    // The scroll area takes no more height than the grid needs at that width, give or take two
    // pixels, so no empty space is left below the cards.
    QVERIFY(cards->scrollArea()->height() <= grid->heightForWidth(cards->scrollArea()->width()) + 2);
    // The width 650 comes last on purpose, so the rest of the test runs with three columns again.
    // The count is read right after the resize, so the layout has to follow at once.
    for (const auto &[width, columns] : { std::pair { 450, 2 }, std::pair { 700, 4 }, std::pair { 650, 3 } }) {
        pane->resize(width, 700);
        QCOMPARE(grid->columnCount(), columns);
    }
    QTRY_VERIFY_WITH_TIMEOUT(usageShown(grid), 15000);
    RemotePanel *disk = grid->card(QStringLiteral("disk"));
    QVERIFY(disk->isCompact());
    QVERIFY(!disk->editButton() && !disk->deleteButton());
    QCOMPARE(figureTexts(disk->usageView()).size(), 2);
    QTest::qWait(50);
    QVERIFY(!disk->usageView()->chartView());

    // Shown again after its last tab closes, each card asks again, but for the memory
    // backend's, whose refused usage is known.
    QCoro::waitFor(fetchRemoteListProvider().fetchRemoteAbout(QStringLiteral("mem")));
    // Taken after mem is known as refused, so the next showing is expected to add two requests,
    // for disk and shortcut.
    const int before = aboutRequests();
    grid->card(QStringLiteral("shortcut"))->openButton()->click();
    QCOMPARE(pane->state()->tabs().size(), 1);
    QCOMPARE(pane->state()->tabs().first().tabLabel, QStringLiteral("shortcut"));
    // The tab is saved under this pane's own index, so a compact card opens in the pane it stands
    // in and not in pane 0.
    QCOMPARE(preferences().value(QStringLiteral("tabs_1")).toStringList(), QStringList { "shortcut/alias/" });
    QVERIFY(!pane->emptyPane()->isVisible());
    // Removing the only tab brings the empty view back, and it is this new showing that makes the
    // cards ask again.
    pane->state()->removeTabByIndex(0);
    QVERIFY(pane->emptyPane()->isVisible());
    QTRY_COMPARE(aboutRequests() - before, 2);

    // With no remote left, the pane offers "Add your Storage".
    FakeEngine fake;
    QVERIFY(fake.listen());
    fake.script(QStringLiteral("config/listremotes"), 200, R"({"remotes":[]})");
    fake.select();
    // The pane follows the provider's list: when this returns with no remotes, the cards have
    // already been replaced by the offer to add one.
    QCoro::waitFor(fetchRemoteListProvider().fetchAllRemoteDetails());
    QVERIFY(pane->addYourStorageCard());
    QVERIFY(!pane->remoteCards());
    QTest::mouseClick(pane->addYourStorageCard(), Qt::LeftButton);
    DialogOverlay *wizard = innermostDialog(m_window.get());
    QVERIFY(wizard && wizard->findChild<NewRemoteDialog *>());
    QVERIFY(labelTexts(wizard).contains(QStringLiteral("New Remote")));
    wizard->dismiss();
    // The pane must go before the real list comes back, or it would build its cards again.
    delete pane;
    selectRealEngine();
}

void TestRemoteManager::ribbonAndPaneOpenTheViews()
{
    // The ribbon's entries.
    MainMenuBar menu(2, {}, {}, m_window.get());
    menu.show();
    // The remote entries belong to this menu, so it is selected before its buttons are looked up
    // and clicked.
    menu.selectMenu(1);
    QTest::mouseClick(menu.button(QStringLiteral("remoteManager"))->iconButton(), Qt::LeftButton);
    DialogOverlay *opened = innermostDialog(m_window.get());
    QVERIFY(opened && opened->findChild<RemoteManagerDialog *>());
    QVERIFY(labelTexts(opened).contains(QStringLiteral("Remote Manager")));
    opened->dismiss();
    // The manager must be finished first, or the next innermostDialog() could return it instead of
    // the wizard.
    QTRY_VERIFY(opened->isFinished());
    QTest::mouseClick(menu.button(QStringLiteral("newRemote"))->iconButton(), Qt::LeftButton);
    opened = innermostDialog(m_window.get());
    QVERIFY(opened && opened->findChild<NewRemoteDialog *>());
    QVERIFY(labelTexts(opened).contains(QStringLiteral("New Remote")));
    opened->dismiss();
    QTRY_VERIFY(opened->isFinished());

    // The pane's "+" menu entry.
    auto *pane = new ExplorerPanelView(false, 2, m_window.get());
    pane->setGeometry(0, 0, 600, 600);
    pane->show();
    // Passes the chosen entry's text directly, which spares the test from opening a popup menu.
    pane->handleMenuSelection(QStringLiteral("New Remote"));
    opened = innermostDialog(m_window.get());
    QVERIFY(opened && opened->findChild<NewRemoteDialog *>());
    // The same handler gets its choice as plain text, so this makes sure that "New Remote" opens
    // the wizard and not a tab of that name.
    QVERIFY(pane->state()->tabs().isEmpty());
    opened->dismiss();
    delete pane;
}

// Supplies main() with the application object that widgets need and runs the private slots in the
// order they are declared. The moc output is included below because the Q_OBJECT class is defined
// in this source and not in a header.
QTEST_MAIN(TestRemoteManager)
#include "tst_remote_manager.moc"
