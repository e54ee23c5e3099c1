// ctest-labels: gui;engine
#include "controller/provider/cut_copy_paste.h"
#include "controller/settings_controller.h"
#include "l10n/localization_notifier.h"
#include "model/file_table_model.h"
#include "model/preferences.h"
#include "support/open_dialogs.h"
#include "support/process_state.h"
#include "support/real_engine.h"
#include "view/components/dialog_overlay.h"
#include "view/explorer/explorer_actions.h"
#include "view/explorer/explorer_list_view.h"
#include "view/explorer/explorer_tree_view.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <l10n/app_localizations.h>

namespace
{

void pointerEnters(QWidget *widget)
{
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(widget, &enter);
}

void pointerLeaves(QWidget *widget)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
}

// The colour of the view's 1 px border, halfway down its left edge.
QColor borderOf(QWidget *widget)
{
    return widget->grab().toImage().pixelColor(0, widget->height() / 2);
}

int rowNamed(const FileTableModel &model, const QString &name)
{
    for (int row = 0; row < model.rows().size(); ++row)
        if (model.itemAt(row)->Name == name)
            return row;
    return -1;
}

} // namespace

// The keyboard's copy, cut and paste as the file table and the folder tree of a tab share
// them: one clipboard, the view under the pointer acting in the frame after the request,
// and the border that marks a copy waiting.
class TestExplorerActions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void onlyTheViewUnderThePointerActs();
    void aPasteWithAnEmptyClipboardOnlyClearsTheRequest();

private:
    RealEngine m_engine;
    FileItemPtr m_folder;
    std::unique_ptr<QWidget> m_host;
    ExplorerListView *m_list = nullptr;
    ExplorerTreeView *m_tree = nullptr;
    QTemporaryDir m_prefsDir;
};

void TestExplorerActions::initTestCase()
{
    setPreferencesFile(m_prefsDir.filePath(QStringLiteral("Tarnwick.conf")));
    // A paste stops at the drop confirmation, which tells what it would do.
    settingsControllerProvider().updateConfirmDragAndDrop(true);
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
    m_engine.select();
    const QString folder = m_engine.dataDir() + QStringLiteral("/tab");
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/docs")));
    QFile file(folder + QStringLiteral("/a.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("a");
    m_folder = FileItem::create(
        QString(), true, QString(), QString(), QStringLiteral("tab"), folder.mid(1), -1, QStringLiteral("/"));
}

void TestExplorerActions::init()
{
    resetProcessState();
    m_host = std::make_unique<QWidget>();
    auto *layout = new QHBoxLayout(m_host.get());
    const FileItemPtr root = FileItem::create(
        QString(), true, QString(), QString(), QStringLiteral("/"), QString(), -1, QStringLiteral("/"));
    m_tree = new ExplorerTreeView({ root }, m_folder, 0);
    m_list = new ExplorerListView(m_folder, 0, 0);
    ExplorerActions::instance().addTab(m_list, m_tree);
    layout->addWidget(m_tree);
    layout->addWidget(m_list);
    m_host->resize(900, 400);
    m_host->show();
    // The window system's own enter and leave events come with the first exposure: let them
    // pass before the test sends its own.
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    QTRY_VERIFY(!m_list->isLoading());
    pointerLeaves(m_tree);
    pointerLeaves(m_list);
}

void TestExplorerActions::cleanup()
{
    m_host.reset();
}

void TestExplorerActions::onlyTheViewUnderThePointerActs()
{
    CutCopyPaste &clipboard = CutCopyPaste::instance();
    m_list->onDataRowSingleTap(rowNamed(*m_list->model(), QStringLiteral("a.txt")));
    QCOMPARE(m_list->model()->selectedItems().size(), 1);

    // Over the tree a copy takes the tree's selected folder, not the table's selection, and
    // only in the frame after the one that saw the request.
    pointerEnters(m_tree);
    clipboard.setCopyPressed();
    QVERIFY(clipboard.state().isCopyPressed);
    QVERIFY(!clipboard.hasItems());
    QTRY_VERIFY(!clipboard.state().isCopyPressed);
    QVERIFY(clipboard.state().isCopyWaiting);
    QCOMPARE(clipboard.items(), FileItemList { m_folder });
    QVERIFY(!clipboard.isCut());

    // The copy waiting marks the view under the pointer, and only while the pointer is there.
    QCOMPARE(borderOf(m_tree), QColor(Qt::green));
    QVERIFY(borderOf(m_list) != QColor(Qt::green));
    pointerLeaves(m_tree);
    QVERIFY(borderOf(m_tree) != QColor(Qt::green));

    // Over no view a paste waits; the table the pointer enters next carries it out, into its
    // listed folder as a file is selected first.
    ExplorerActions &actions = ExplorerActions::instance();
    clipboard.setPastePressed();
    QTest::qWait(50);
    QVERIFY(clipboard.state().isPastePressed);
    QVERIFY(!actions.openDialog());
    pointerEnters(m_list);
    QTRY_VERIFY(actions.openDialog());
    // A keyboard paste of a copy: the tree's folder into the table's folder, which is that
    // folder itself. Refused at once, before any confirmation, and the copy stays on the
    // clipboard.
    const auto *refusal = actions.openDialog()->findChild<QLabel *>(QStringLiteral("alertMessage"));
    QVERIFY(refusal);
    QCOMPARE(refusal->text(), localizationProvider().value()->cannotPasteIntoItself(m_folder->Name));
    QTRY_COMPARE(clipboard.items(), FileItemList { m_folder });
    QVERIFY(!clipboard.state().isPastePressed);
    actions.openDialog()->dismiss();
    QTRY_VERIFY(!actions.openDialog());
    // The dialog took the pointer; back over the table, the user's next keys act there.
    QVERIFY(!m_list->isPointerInside());
    pointerEnters(m_list);

    // A cut over the table takes its selection.
    clipboard.setCutPressed();
    QTRY_VERIFY(clipboard.isCut());
    QCOMPARE(clipboard.items(), m_list->model()->selectedItems());
    QCOMPARE(borderOf(m_list), QColor(Qt::green));
    QVERIFY(borderOf(m_tree) != QColor(Qt::green));
}

void TestExplorerActions::aPasteWithAnEmptyClipboardOnlyClearsTheRequest()
{
    CutCopyPaste &clipboard = CutCopyPaste::instance();
    pointerEnters(m_tree);
    clipboard.setPastePressed();
    QTRY_VERIFY(!clipboard.state().isPastePressed);
    QTest::qWait(50);
    QVERIFY(!ExplorerActions::instance().openDialog());
}

QTEST_MAIN(TestExplorerActions)
#include "tst_explorer_actions.moc"
