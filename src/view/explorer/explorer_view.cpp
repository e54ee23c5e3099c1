/*
 * Builds one explorer tab: a toolbar, a row with the current path, and the split of folder tree
 * and file table. The view state holds the selected folder, and both views report a choice through
 * callbacks that meet in onFolderSelectedByTreeView(). From there the new folder goes to the
 * state, the owner's callback, the tree and the table, in that order. State signals come back as
 * path row updates and reloads, and settings or language changes arrive through their own signals.
 */
#include "view/explorer/explorer_view.h"

#include "controller/settings_controller.h"
#include "controller/sync_items_info.h"
#include "l10n/localization_notifier.h"
#include "model/file_table_model.h"
#include "model/folder_tree_model.h"
#include "util/app_log.h"
#include "util/engine_paths.h"
#include "view/components/chevron.h"
#include "view/components/shown_text.h"
#include "view/explorer/explorer_actions.h"
#include "view/explorer/explorer_list_view.h"
#include "view/explorer/explorer_tree_view.h"
#include "view/view_openers.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <l10n/app_localizations.h>

namespace
{

QString layoutName(ExplorerViewLayout layout)
{
    return layout == ExplorerViewLayout::vertical ? QStringLiteral("vertical") : QStringLiteral("horizontal");
}

} // namespace

ExplorerView::ExplorerView(ExplorerViewLayout layout, QList<RemoteItem> roots, int panelIndex, int tabIndex,
    FolderCallback onFolderChanged, std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
    , m_state(new ExplorerViewState(std::move(roots), panelIndex, &jobStatusProvider(), this))
    , m_tabIndex(tabIndex)
    , m_onFolderChanged(std::move(onFolderChanged))
    , m_onClose(std::move(onClose))
    , m_layout(layout)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildToolbar());
    column->addWidget(buildPathRow());

    m_tree = new ExplorerTreeView(m_state->rootFolders(), m_state->selectedFolder(), panelIndex,
        [this](FileItemPtr folder) { onFolderSelectedByTreeView(std::move(folder)); });
    m_table = new ExplorerListView(m_state->selectedFolder(), panelIndex, tabIndex,
        [this](FileItemPtr folder) { onFolderSelectedByListView(std::move(folder)); });
    connect(m_state, &ExplorerViewState::rootFoldersRelabelled, m_tree, [this] { m_tree->model()->rootsRenamed(); });
    // Menus, drops and the keyboard's requests of both views go to the one command handler.
    ExplorerActions::instance().addTab(m_table, m_tree);
    // The split area makes both views its children and reads the ratios that size them from the
    // shared state.
    m_split = new ExplorerSplitArea(m_state, m_tree, m_table, layout, this);
    column->addWidget(m_split, 1);

    connect(m_state, &ExplorerViewState::selectedFolderChanged, this, &ExplorerView::updatePathRow);
    connect(m_state, &ExplorerViewState::reloadRequested, this, &ExplorerView::requestReload);
    connect(m_state, &ExplorerViewState::treeReloadRequired, m_tree, &ExplorerTreeView::reloadRequired);
    connect(&settingsControllerProvider(), &SettingsController::changed, this, &ExplorerView::onSettingsChanged);
    // The signal brings only later changes, so the first text is set by hand.
    updatePathRow();

    // After the first frame: the tab and the pane location learn the start folder.
    QTimer::singleShot(0, this, [this] {
        const FileItemPtr folder = m_state->selectedFolder();
        if (m_onFolderChanged)
            m_onFolderChanged(folder);
        SyncItemsInfo::instance().setSyncInfo(m_state->panelIndex(), m_state->firstRoot().remoteName, folder->Path);
    });
}

ExplorerView::~ExplorerView() = default;

QWidget *ExplorerView::buildToolbar()
{
    const auto texts = localizationProvider().value();
    auto *bar = new QWidget(this);
    bar->setFixedHeight(40);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(0);

    m_syncButton = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), asWritten(texts->sync()), bar);
    m_syncButton->setIconSize(QSize(24, 24));
    m_syncButton->setFlat(true);
    connect(m_syncButton, &QPushButton::clicked, this, [this] {
        logButtonPress();
        const FileItemPtr folder = m_state->selectedFolder();
        // Remote may be unset, in which case an empty string is passed on. The info is set before
        // the editor is opened, so that it reflects the folder selected at the press and not an
        // earlier one.
        SyncItemsInfo::instance().setSyncInfo(
            m_state->panelIndex(), enginePaths::deleteColonInString(folder->Remote.value_or(QString())), folder->Path);
        viewOpeners::showSyncJobEditor(this, m_state->panelIndex());
    });
    row->addWidget(m_syncButton);
    row->addSpacing(10);

    // A tab whose first root is local gets no mount button, which is why the language handler
    // below tests the pointer before setting its text.
    if (!m_state->firstRoot().isLocal) {
        m_mountButton = new QPushButton(style()->standardIcon(QStyle::SP_DriveNetIcon), asWritten(texts->mount()), bar);
        m_mountButton->setIconSize(QSize(24, 24));
        m_mountButton->setFlat(true);
        connect(m_mountButton, &QPushButton::clicked, this, [this] {
            logButtonPress();
            viewOpeners::showMountDialog(this, m_state->panelIndex());
        });
        row->addWidget(m_mountButton);
    }
    // The bar is the context object, so the connection ends when the bar and its buttons go.
    connect(&localizationProvider(), &LocalizationNotifier::changed, bar, [this] {
        const auto texts = localizationProvider().value();
        m_syncButton->setText(asWritten(texts->sync()));
        if (m_mountButton)
            m_mountButton->setText(asWritten(texts->mount()));
    });
    row->addStretch(1);
    // A local tab gets no close button. On the others, a click does nothing when the owner passed
    // no callback.
    if (!m_state->firstRoot().isLocal) {
        m_closeButton = new QToolButton(bar);
        m_closeButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
        m_closeButton->setIconSize(QSize(18, 18));
        m_closeButton->setAutoRaise(true);
        connect(m_closeButton, &QToolButton::clicked, this, [this] {
            if (m_onClose)
                m_onClose();
        });
        row->addWidget(m_closeButton);
    }
    return bar;
}

QWidget *ExplorerView::buildPathRow()
{
    auto *frame = new QWidget(this);
    frame->setFixedHeight(40);
    auto *outer = new QHBoxLayout(frame);
    outer->setContentsMargins(4, 2, 4, 2);
    auto *box = new QFrame(frame);
    box->setObjectName(QStringLiteral("explorerPathRow"));
    // The selector names this one frame. A rule for QFrame would also reach the labels inside,
    // since QLabel derives from it, and draw a border round each.
    box->setStyleSheet(QStringLiteral("#explorerPathRow { border: 1px solid palette(mid); border-radius: 4px; }"));
    outer->addWidget(box);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(8);
    m_pathRemote = new QLabel(box);
    QFont bold = m_pathRemote->font();
    bold.setBold(true);
    m_pathRemote->setFont(bold);
    auto *chevron = new PathChevron(box);
    m_pathFolder = new QLabel(box);
    m_pathFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(m_pathRemote);
    row->addWidget(chevron);
    row->addWidget(m_pathFolder, 1);
    return frame;
}

void ExplorerView::updatePathRow()
{
    const FileItemPtr folder = m_state->selectedFolder();
    // A folder without a Remote shows its Name instead. A folder must be selected by the time this
    // runs.
    m_pathRemote->setText(folder->Remote.value_or(folder->Name));
    m_pathFolder->setText(folder->Path);
}

QString ExplorerView::pathRowText() const
{
    // Labels reading x and a/b give x>a/b.
    return m_pathRemote->text() + QLatin1Char('>') + m_pathFolder->text();
}

void ExplorerView::logButtonPress() const
{
    appLogDebug(QStringLiteral("tabBarViewIndex = ") + QString::number(m_state->panelIndex()));
    appLogDebug(QStringLiteral("selectedItem.Path = ") + m_state->selectedFolder()->Path);
}

void ExplorerView::onSettingsChanged()
{
    const ExplorerViewLayout next = settingsControllerProvider().state()->explorerViewLayout;
    appLogDebug(QStringLiteral("ExplorerView: settingsControllerProvider: ") + layoutName(m_layout)
        + QStringLiteral(", ") + layoutName(next));
    // The handler is not told which setting changed, so it compares the layout with its own copy
    // and stops when they agree.
    if (next == m_layout)
        return;
    m_layout = next;
    m_split->setLayoutKind(next);
}

void ExplorerView::setTabIndex(int tabIndex)
{
    m_tabIndex = tabIndex;
}

void ExplorerView::requestReload()
{
    // Refreshes the table only; the tree is told of its own reloads through treeReloadRequired.
    m_table->setFolder(m_state->selectedFolder(), true);
}

void ExplorerView::reload()
{
    const FileItemPtr folder = m_state->selectedFolder();
    if (!folder)
        return;
    m_table->setFolder(folder, true);
    // Unlike requestReload(), this also has the tree open its way to the folder again. That walk
    // does not force a read, so folders already listed are just opened.
    m_tree->folderSelected(folder);
}

void ExplorerView::onFolderSelectedByListView(FileItemPtr folder)
{
    if (!folder)
        return;
    // As if the tree had chosen it, which then opens its way down to it.
    onFolderSelectedByTreeView(folder);
    // This only queues the walk, so it runs after the highlight and the table have been given the
    // folder.
    m_tree->folderSelected(folder);
}

void ExplorerView::onFolderSelectedByTreeView(FileItemPtr folder)
{
    if (!folder)
        return;
    // The state comes first, so code reached from the owner's callback already sees the new folder
    // through it. A reload in the tree that moves the selection up takes this same route.
    m_state->setSelectedFolder(folder);
    if (m_onFolderChanged)
        m_onFolderChanged(folder);
    m_tree->setSelectedFolder(folder);
    // Navigation passes false where the two reload methods pass true.
    m_table->setFolder(folder, false);
}
