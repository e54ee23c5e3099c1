/*
 * Builds a two-column picker, storages on the left and the chosen storage's folders on the right,
 * and runs it as a modal overlay. Both columns work on one FolderPickerState: a click in the list
 * selects the storage there, and the tree draws that state. open() wires the buttons to the
 * overlay's result and starts the opening walk, which scrolls the list, follows the initial path
 * and then emits opened(). pick() wraps open() and waits for the result.
 */
#include "view/mount_and_sync/remote_folder_dialog.h"

#include "controller/fetch_remote_list.h"
#include "controller/folder_picker_state.h"
#include "controller/sync_items_info.h"
#include "l10n/localization_notifier.h"
#include "util/fire_and_forget.h"
#include "view/app_theme.h"
#include "view/components/custom_buttons.h"
#include "view/components/custom_dialog.h"
#include "view/components/dialog_overlay.h"
#include "view/components/dialog_title_row.h"
#include "view/components/tree_glyphs.h"
#include "view/mount_and_sync/picker_folder_tree.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoroTimer>

namespace
{

constexpr int kColumnHeight = 520;
constexpr int kListWidth = 250;
constexpr int kFolderTreeWidth = 450;
constexpr int kContainerHeight = 480;
constexpr int kFolderRowIconSize = 30;

// The storages of the left column, icons made when a row is first drawn.
class StorageNamesModel : public QAbstractListModel
{
public:
    StorageNamesModel(QStringList names, QObject *parent)
        : QAbstractListModel(parent)
        , m_names(std::move(names))
    {
    }

    // Marks the row of `name` as selected and has the old and new rows repainted. The old row is
    // looked up before m_selected is overwritten; a name not in the list gives -1 and signals
    // nothing.
    void setSelected(const QString &name)
    {
        const int old = int(m_names.indexOf(m_selected));
        m_selected = name;
        const int now = int(m_names.indexOf(m_selected));
        for (int row : { old, now })
            if (row >= 0)
                Q_EMIT dataChanged(index(row), index(row), { Qt::BackgroundRole });
    }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_names.size()); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_names.size())
            return {};
        const QString &name = m_names[index.row()];
        switch (role) {
        case Qt::DisplayRole: return name;
        case Qt::DecorationRole: {
            // The view asks for the icon on every paint, so it is looked up once per name and
            // kept. The cache is mutable because data() is const.
            auto it = m_icons.find(name);
            if (it == m_icons.end())
                it = m_icons.insert(
                    name, remoteIconOrQuestionMark(fetchRemoteListProvider().getRemoteItem(name), kFolderRowIconSize));
            return it.value();
        }
        case Qt::BackgroundRole:
            return name == m_selected ? QVariant(appThemeProvider().value().colors().secondary) : QVariant();
        case Qt::ForegroundRole:
            return name == m_selected ? QVariant(appThemeProvider().value().colors().onSecondary) : QVariant();
        // The height must stay kNameRowHeight, since openAfterFirstFrame() turns row numbers into
        // pixels with it.
        case Qt::SizeHintRole: return QSize(kListWidth - 20, RemoteFolderDialog::kNameRowHeight);
        case Qt::FontRole: {
            QFont font;
            font.setPixelSize(15);
            return font;
        }
        default: return {};
        }
    }

private:
    QStringList m_names;
    QString m_selected;
    mutable QHash<QString, QIcon> m_icons;
};

QLabel *columnLabel(const QString &text, const char *name)
{
    auto *label = new QLabel(text + QLatin1Char(':'));
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(17);
    label->setFont(font);
    return label;
}

} // namespace

RemoteFolderDialog::RemoteFolderDialog(QString remoteName, QString initialPath, QWidget *parent)
    : QWidget(parent)
    , m_initialPath(std::move(initialPath))
    , m_state(new FolderPickerState(remoteName, {}, this))
{
    setObjectName(QStringLiteral("RemoteFolderDialog"));
    const auto texts = localizationProvider().value();
    // Local roots come first, then the remotes. The model gets this same list, so a position in
    // m_nameList is also a row of the view.
    m_nameList = SyncItemsInfo::instance().localRoots;
    for (const RemoteItem &remote : fetchRemoteListProvider().remoteItems())
        m_nameList.append(remote.remoteName);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);

    auto *left = new QWidget;
    left->setFixedHeight(kColumnHeight);
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(10);
    leftColumn->addWidget(columnLabel(texts->remote(), "remoteLabel"));
    m_names = new QListView;
    m_names->setObjectName(QStringLiteral("storageNames"));
    auto *namesModel = new StorageNamesModel(m_nameList, m_names);
    // Taken from the state and not from the constructor's argument, so the marked row agrees with
    // what the state holds.
    namesModel->setSelected(m_state->selectedRemote());
    m_names->setModel(namesModel);
    m_names->setUniformItemSizes(true);
    m_names->setIconSize(QSize(kFolderRowIconSize, kFolderRowIconSize));
    m_names->setSelectionMode(QAbstractItemView::NoSelection);
    m_names->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_names->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_names->setFrameShape(QFrame::NoFrame);
    m_names->setCursor(Qt::PointingHandCursor);
    m_names->viewport()->setAutoFillBackground(false);
    // The state must change before showTreeOrHint(), which reads the selected storage from it.
    connect(m_names, &QListView::clicked, this, [this, namesModel](const QModelIndex &index) {
        const QString name = index.data(Qt::DisplayRole).toString();
        namesModel->setSelected(name);
        m_state->selectRemote(name);
        showTreeOrHint();
    });
    leftColumn->addWidget(new CustomContainerInDlg(kListWidth, kContainerHeight, QMargins(4, 4, 4, 4), m_names));
    leftColumn->addStretch();
    row->addWidget(left);

    auto *right = new QWidget;
    right->setFixedHeight(kColumnHeight);
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(10);
    rightColumn->addWidget(columnLabel(texts->folder(), "folderLabel"));
    m_folderStack = new QStackedWidget;
    auto *hint = new QLabel(QStringLiteral("Please select a remote"));
    hint->setObjectName(QStringLiteral("selectRemoteHint"));
    hint->setAlignment(Qt::AlignCenter);
    // Added first, so it is page 0; the tree becomes page 1. showTreeOrHint() relies on this
    // order.
    m_folderStack->addWidget(hint);
    m_tree = new PickerFolderTree(m_state, PickerFolderTree::Look {});
    m_folderStack->addWidget(m_tree);
    rightColumn->addWidget(
        new CustomContainerInDlg(kFolderTreeWidth, kContainerHeight, QMargins(8, 8, 8, 8), m_folderStack));
    rightColumn->addStretch();
    row->addWidget(right);
    showTreeOrHint();
}

void RemoteFolderDialog::showTreeOrHint()
{
    m_folderStack->setCurrentIndex(m_state->selectedRemote().isEmpty() ? 0 : 1);
}

// Finishes the opening in steps: let the event loop run, scroll the list to the storage, walk to
// the initial folder, scroll the tree, then report. The dialog may be deleted at either wait, so
// `self` is tested after each one before a member is touched.
QCoro::Task<> RemoteFolderDialog::openAfterFirstFrame()
{
    QPointer<RemoteFolderDialog> self(this);
    // The first frame is drawn once the event loop has run.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self)
        co_return;
    const qsizetype position = m_nameList.indexOf(m_state->selectedRemote());
    // Leaves five rows above the selected one: position 8 scrolls by 3 * 48 = 144 pixels.
    // Positions up to 5 stay at the top, as does -1 for a storage that is not listed.
    if (position > 5)
        m_names->verticalScrollBar()->setValue(int(position - 5) * kNameRowHeight);
    if (!m_state->selectedRemote().isEmpty())
        co_await m_state->walkPath(m_initialPath);
    if (!self)
        co_return;
    const int rows = m_state->selectedRowCount();
    // The bar counts pixels because the tree scrolls per pixel: 12 rows scroll it by 240. Below 10
    // rows it stays where it is.
    if (rows >= 10)
        m_tree->verticalScrollBar()->setValue(rows * kTreeScrollPerRow);
    // Set before the signal, so that a slot calling isOpened() already gets true.
    m_opened = true;
    Q_EMIT opened();
}

DialogOverlay *RemoteFolderDialog::open(
    QWidget *context, QString remoteName, QString initialPath, bool barrierDismissible)
{
    const auto texts = localizationProvider().value();
    auto *picker = new RemoteFolderDialog(std::move(remoteName), std::move(initialPath));
    const DialogTitleRow title
        = makeDialogTitleRow(texts->selectRemoteAndFolder(), "remoteFolderTitle", "remoteFolderCloseButton");
    // The callbacks are empty because the overlay does not exist yet; the clicks are connected
    // once it is open.
    auto *cancel = new CustomFilledButton([] {}, std::nullopt, texts->cancel());
    cancel->setObjectName(QStringLiteral("remoteFolderCancelButton"));
    auto *ok = new CustomFilledButton([] {}, std::nullopt, texts->ok());
    ok->setObjectName(QStringLiteral("remoteFolderOkButton"));
    auto *dialog = new CustomDialog(title.row, picker, { cancel, ok });
    // Dismissing gives the same empty QVariant as Cancel and the close button.
    QPointer<DialogOverlay> overlay = DialogOverlay::open(
        context, dialog, { .barrierDismissible = barrierDismissible, .dismissResult = QVariant() });
    if (!overlay)
        return nullptr;
    // The overlay is the context object of these connections, so they end with it.
    connect(cancel, &QPushButton::clicked, overlay, [overlay] { overlay->finish(QVariant()); });
    connect(title.close, &QToolButton::clicked, overlay, [overlay] { overlay->finish(QVariant()); });
    // The folder is read at the moment of the click, so the result is the latest selection.
    connect(ok, &QPushButton::clicked, overlay,
        [overlay, picker] { overlay->finish(QVariant::fromValue(picker->state()->selectedFolder())); });
    // Not awaited, so the caller gets the overlay while the folders are still being read.
    fireAndForget(picker->openAfterFirstFrame(), QStringLiteral("RemoteFolderDialog open"));
    return overlay;
}

// Opens the picker and suspends until the overlay has a result. If no overlay could be opened, it
// completes at once with null.
QCoro::Task<FileItemPtr> RemoteFolderDialog::pick(
    QWidget *context, QString remoteName, QString initialPath, bool barrierDismissible)
{
    QPointer<DialogOverlay> overlay = open(context, std::move(remoteName), std::move(initialPath), barrierDismissible);
    if (!overlay)
        co_return FileItemPtr();
    const QVariant result = co_await DialogOverlay::result(overlay);
    // An empty QVariant converts to a default-constructed FileItemPtr, which is how cancelling
    // becomes null.
    co_return result.value<FileItemPtr>();
}
