// ctest-labels: gui
// The "Filtering Settings" page of the sync-job editor, driven by the mouse and keyboard:
// the limit boxes and fields, taps on the tree's check boxes, expanding, Add and remove.
#include "l10n/localization_notifier.h"
#include "model/filter_settings.h"
#include "model/filter_tree_model.h"
#include "model/settings_state.h"
#include "model/sync_options.h"
#include "support/process_state.h"
#include "view/jobs/filter_settings_page.h"
#include "view/jobs/filter_tree_view.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

// Drives a shown FilterSettingsPage with synthetic mouse and keyboard events and checks the
// outcome in the widgets, in the tree model and in the FilterSettings and SyncOptions objects that
// the page was given by pointer. Fresh objects are built before each test function and dropped
// after it, so rules added by one test do not reach the next. Tests look a category up by its
// shown name, ask the tree view for the rectangle of a box or button, and click the middle of it.
// A signal spy on changed() tells edits by the user from reloads by the program.
class TestFilterSettingsPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void layout();
    void limitsBindToTheSettings();
    void tapsOnCheckBoxes();
    void expandButton();
    void addAndRemoveRules();
    void reloadShowsRestoredRules();
    void nameTooltipAfterARest();
    void followsTheLanguage();

private:
    QModelIndex category(const QString &name) const;
    void click(const QRect &rect);

    // The page keeps pointers to these two objects. Since members are destroyed in reverse order,
    // declaring them ahead of the page lets them outlive it even without cleanup().
    std::unique_ptr<FilterSettings> m_settings;
    std::unique_ptr<SyncOptions> m_options;
    std::unique_ptr<FilterSettingsPage> m_page;
};

void TestFilterSettingsPage::init()
{
    // followsTheLanguage() leaves the process-wide provider in German, while category() searches
    // for English names, so shared state has to be reset before each page is built.
    resetProcessState();
    m_settings = std::make_unique<FilterSettings>();
    m_options = std::make_unique<SyncOptions>();
    m_page = std::make_unique<FilterSettingsPage>(m_settings.get(), m_options.get());
    m_page->resize(568, 568);
    m_page->show();
    // Row rectangles and clicks depend on a window that is laid out and on screen. If this wait
    // fails, QtTest skips the test function.
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
}

void TestFilterSettingsPage::cleanup()
{
    // The page goes first because it points at the settings and the options.
    m_page.reset();
    m_settings.reset();
    m_options.reset();
}

// Searches the top-level rows only and returns the first match, or an invalid index if no row has
// that name. The name is the translated text, so it depends on the current language.
QModelIndex TestFilterSettingsPage::category(const QString &name) const
{
    FilterTreeModel *model = m_page->treeModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data().toString() == name) {
            return model->index(row, 0);
        }
    }
    return {};
}

void TestFilterSettingsPage::click(const QRect &rect)
{
    // QVERIFY returns from this helper only: an empty rectangle marks the test as failed, but the
    // calling test still goes on to its next line.
    QVERIFY(rect.isValid());
    // The view gives its rectangles in viewport coordinates, so the event has to go to the
    // viewport and not to the tree itself.
    QTest::mouseClick(m_page->treeView()->viewport(), Qt::LeftButton, {}, rect.center());
}

void TestFilterSettingsPage::layout()
{
    QTreeView *tree = m_page->treeView();
    QCOMPARE(tree->indentation(), 22);
    QCOMPARE(tree->parentWidget()->size(), QSize(400, 260));
    QCOMPARE(m_page->ruleField()->width(), 320);
    for (int row = 0; row < tree->model()->rowCount(); ++row) {
        QVERIFY(!tree->isExpanded(tree->model()->index(row, 0)));
    }
    // The limit fields are found by object name; renaming one in the page breaks this lookup, and
    // the message then tells which one is missing.
    for (const char *name : { "maxSizeField", "maxAgeField", "maxDepthField" }) {
        auto *field = m_page->findChild<QLineEdit *>(QLatin1String(name));
        QVERIFY2(field, name);
        QCOMPARE(field->width(), 50);
    }
}

void TestFilterSettingsPage::limitsBindToTheSettings()
{
    QSignalSpy changed(m_page.get(), &FilterSettingsPage::changed);
    auto *sizeBox = m_page->findChild<QCheckBox *>(QStringLiteral("maxSizeEnabledBox"));
    auto *depthBox = m_page->findChild<QCheckBox *>(QStringLiteral("maxDepthEnabledBox"));
    QVERIFY(sizeBox && depthBox);
    // A QCheckBox reacts only over its indicator and text. A point 8 pixels from the left edge
    // hits it however wide the box is stretched, where the centre might not.
    QTest::mouseClick(sizeBox, Qt::LeftButton, {}, QPoint(8, sizeBox->height() / 2));
    QVERIFY(m_options->maxSize.enabled);
    QVERIFY(!m_options->maxDepth.enabled);
    QCOMPARE(changed.size(), 1);

    auto *size = m_page->findChild<QLineEdit *>(QStringLiteral("maxSizeField"));
    auto *age = m_page->findChild<QLineEdit *>(QStringLiteral("maxAgeField"));
    auto *depth = m_page->findChild<QLineEdit *>(QStringLiteral("maxDepthField"));
    // The age and depth boxes are still unticked here, so the text of a limit has to be stored
    // whether or not the limit is enabled.
    QTest::keyClicks(size, QStringLiteral("1.5x"));
    QTest::keyClicks(age, QStringLiteral("2y30d"));
    QTest::keyClicks(depth, QStringLiteral("a1b2"));
    // Only the depth field filters what is typed.
    QCOMPARE(m_options->maxSize.text, QStringLiteral("1.5x"));
    QCOMPARE(m_options->maxAge.text, QStringLiteral("2y30d"));
    // Of the typed "a1b2" the letters are dropped and the digits join up to "12".
    QCOMPARE(m_options->maxDepth.text, QStringLiteral("12"));
    // One signal came from the tick above, so anything over 1 shows that typing reports changes
    // too. The exact number per key is left open.
    QVERIFY(changed.size() > 1);

    auto *area = m_page->findChild<QScrollArea *>();
    QVERIFY(area);
    m_page->resize(568, 200);
    // The scroll range is updated through the event loop, hence the retry. Without a maximum above
    // 0 the bar could not leave 0, and the last check would prove nothing.
    QTRY_VERIFY(area->verticalScrollBar()->maximum() > 0);
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    m_page->resetScrollPosition();
    QCOMPARE(area->verticalScrollBar()->value(), 0);
}

void TestFilterSettingsPage::tapsOnCheckBoxes()
{
    FilterTreeView *tree = qobject_cast<FilterTreeView *>(m_page->treeView());
    QVERIFY(tree);
    QSignalSpy changed(m_page.get(), &FilterSettingsPage::changed);
    const QModelIndex music = category(QStringLiteral("Music"));
    click(tree->checkBoxRect(music));
    QCOMPARE(changed.size(), 1);
    QVERIFY(m_settings->filterTreeRoots.at(0).isChecked);
    // Ticking a category enables all its rules at once; 33 is the number of rows under Music.
    QCOMPARE(m_settings->getEnabledFilterRules().size(), 33 + 10);
    QVERIFY2(!tree->isExpanded(music), "a tap on the box does not expand the row");

    tree->expand(music);
    const QModelIndex mp3 = m_page->treeModel()->index(21, 0, music);
    QCOMPARE(mp3.data().toString(), QStringLiteral("*.mp3"));
    // Row 21 of the expanded category lies below the visible part of the tree, and a click only
    // reaches a row that is scrolled into view.
    tree->scrollTo(mp3);
    click(tree->checkBoxRect(mp3));
    // With one of the 33 rules cleared, the category turns partial. The next tap on it ticks
    // everything again, *.mp3 included, instead of clearing the rest.
    QCOMPARE(music.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::PartiallyChecked);
    tree->scrollTo(music);
    click(tree->checkBoxRect(music));
    QCOMPARE(music.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    QCOMPARE(mp3.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    // Three taps give three signals; expanding and scrolling add none.
    QCOMPARE(changed.size(), 3);

    // A click on the name is no tap.
    const QRect row = tree->visualRect(category(QStringLiteral("Video")));
    // The centre of a one-pixel rectangle is that pixel itself, so click() lands exactly in the
    // middle of the row.
    click(QRect(row.center(), QSize(1, 1)));
    QVERIFY(!m_settings->filterTreeRoots.at(1).isChecked);
}

void TestFilterSettingsPage::expandButton()
{
    QTreeView *tree = m_page->treeView();
    const QModelIndex video = category(QStringLiteral("Video"));
    const QRect row = tree->visualRect(video);
    // The expand button sits in the indentation to the left of the row.
    const QPoint button(row.left() - 11, row.center().y());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, button);
    QTRY_VERIFY(tree->isExpanded(video));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, button);
    QTRY_VERIFY(!tree->isExpanded(video));
}

void TestFilterSettingsPage::addAndRemoveRules()
{
    auto *tree = qobject_cast<FilterTreeView *>(m_page->treeView());
    FilterTreeModel *model = m_page->treeModel();
    const QModelIndex others = model->othersIndex();
    QTest::keyClicks(m_page->ruleField(), QStringLiteral("*.iso"));
    QTest::mouseClick(m_page->addButton(), Qt::LeftButton);
    // Nothing is typed again: the field keeps its text after Add, so the second click adds the
    // same rule once more. Duplicates are kept, and both start out unticked.
    QTest::mouseClick(m_page->addButton(), Qt::LeftButton);
    QVERIFY(tree->isExpanded(others));
    QCOMPARE(m_page->ruleField()->text(), QStringLiteral("*.iso"));
    QCOMPARE(m_settings->userRules(), QStringList({ "*.iso", "*.iso" }));
    QCOMPARE(others.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);

    tree->scrollTo(model->index(1, 0, others));
    // Only the second of two equal rules is ticked, and Others turns partial, so the check state
    // belongs to the row and not to the rule's text.
    click(tree->checkBoxRect(model->index(1, 0, others)));
    QCOMPARE(others.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::PartiallyChecked);

    QSignalSpy changed(m_page.get(), &FilterSettingsPage::changed);
    // Built-in rules have no remove button.
    const QModelIndex music = category(QStringLiteral("Music"));
    tree->expand(music);
    tree->scrollTo(model->index(0, 0, music));
    // click() insists on a valid rectangle, so the view has to return one for a built-in rule as
    // well. The unchanged row count then shows that a click there removes nothing.
    click(tree->removeButtonRect(model->index(0, 0, music)));
    QCOMPARE(model->rowCount(music), 33);

    tree->collapse(music);
    tree->scrollTo(model->index(0, 0, others));
    click(tree->removeButtonRect(model->index(0, 0, others)));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(model->rowCount(others), 1);
    // The unticked duplicate was removed and the ticked one is left, which takes Others from
    // partial to checked. Had the wrong one gone, it would be unchecked.
    QCOMPARE(others.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    QCOMPARE(m_settings->getEnabledFilterRules().last(), QStringLiteral("*.iso"));
}

void TestFilterSettingsPage::reloadShowsRestoredRules()
{
    m_options->maxAge = { QStringLiteral("1d"), true };
    // The rule is passed both as one of the user's rules and as a ticked one, which gives Others a
    // single row and a full tick.
    m_settings->restoreRules({ QStringLiteral("*.bak") }, { QStringLiteral("*.bak") });
    QSignalSpy changed(m_page.get(), &FilterSettingsPage::changed);
    m_page->reload();
    // The objects were changed behind the page's back. reload() copies them into the widgets
    // without reporting that as an edit by the user.
    QCOMPARE(changed.size(), 0);
    QVERIFY(m_page->findChild<QCheckBox *>(QStringLiteral("maxAgeEnabledBox"))->isChecked());
    QCOMPARE(m_page->findChild<QLineEdit *>(QStringLiteral("maxAgeField"))->text(), QStringLiteral("1d"));
    const QModelIndex others = m_page->treeModel()->othersIndex();
    QCOMPARE(m_page->treeModel()->rowCount(others), 1);
    QCOMPARE(others.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
}

void TestFilterSettingsPage::nameTooltipAfterARest()
{
    QTreeView *tree = m_page->treeView();
    const QRect row = tree->visualRect(category(QStringLiteral("Google Docs")));
    QTest::mouseMove(tree->viewport(), row.center());
    QVERIFY2(!QToolTip::isVisible(), "no tooltip before the pointer has rested");
    // The tooltip comes from a delay, so the check before this line runs straight after the move,
    // and the 5000 ms here are only an upper limit for the wait.
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 5000);
    QCOMPARE(QToolTip::text(), QStringLiteral("Google Docs"));
}

void TestFilterSettingsPage::followsTheLanguage()
{
    auto *depthBox = m_page->findChild<QCheckBox *>(QStringLiteral("maxDepthEnabledBox"));
    QCOMPARE(depthBox->text(), QStringLiteral("Don't sync folders over this depth"));
    QCOMPARE(m_page->addButton()->text(), QStringLiteral("Add"));
    QCOMPARE(m_page->ruleField()->placeholderText(), QStringLiteral("File name or file extension (e.g. *.iso)"));
    localizationProvider().setLocale(localeOf(UILanguage::german));
    QCOMPARE(m_page->addButton()->text(), localizationProvider().value()->add());
    QCOMPARE(depthBox->text(), localizationProvider().value()->dontSyncFolderOverThisDepth());
    // The comparisons with the provider would also pass if the language had stayed English; this
    // one proves that the text of the existing widget really changed.
    QVERIFY(depthBox->text() != QStringLiteral("Don't sync folders over this depth"));
}

QTEST_MAIN(TestFilterSettingsPage)
#include "tst_filter_settings_page.moc"
