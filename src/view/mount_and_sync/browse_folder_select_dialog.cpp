/*
 * Shows a folder tree in a modal overlay and hands back the path the user settles on. pick()
 * awaits the overlay that open() builds, and the overlay's result carries the answer: an invalid
 * QVariant means no choice. The widget and its tree share one FolderPickerState, which OK reads at
 * the end. The walk to the initial path starts only once the overlay exists, and opened() tells
 * when it is over.
 */
#include "view/mount_and_sync/browse_folder_select_dialog.h"

#include "controller/folder_picker_state.h"
#include "l10n/localization_notifier.h"
#include "util/fire_and_forget.h"
#include "view/components/custom_buttons.h"
#include "view/components/custom_dialog.h"
#include "view/components/dialog_overlay.h"
#include "view/components/dialog_title_row.h"
#include "view/mount_and_sync/picker_folder_tree.h"

#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoroTimer>

namespace
{

constexpr int kContainerSize = 500;

} // namespace

BrowseFolderSelectDialog::BrowseFolderSelectDialog(QString remoteName, QString initialPath, QWidget *parent)
    : QWidget(parent)
    , m_initialPath(std::move(initialPath))
    , m_state(new FolderPickerState(std::move(remoteName), { .folderPathLine = false, .walkLine = false }, this))
{
    setObjectName(QStringLiteral("BrowseFolderSelectDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_tree = new PickerFolderTree(m_state, { .indentation = 25, .nameWidth = 350, .rowHeight = std::nullopt });
    m_tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    column->addWidget(new CustomContainerInDlg(kContainerSize, kContainerSize, QMargins(8, 8, 8, 8), m_tree));
}

QCoro::Task<> BrowseFolderSelectDialog::openAfterFirstFrame()
{
    QPointer<BrowseFolderSelectDialog> self(this);
    // Goes back to the event loop once, so that the dialog can be painted before the walk starts.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self)
        co_return;
    co_await m_state->walkPath(m_initialPath);
    if (!self)
        co_return;
    // Set before the signal, so that a slot asking isOpened() already gets true.
    m_opened = true;
    Q_EMIT opened();
}

DialogOverlay *BrowseFolderSelectDialog::open(
    QWidget *context, QString remoteName, QString initialPath, Options options)
{
    const auto texts = localizationProvider().value();
    auto *picker = new BrowseFolderSelectDialog(std::move(remoteName), std::move(initialPath));
    const DialogTitleRow title
        = makeDialogTitleRow(texts->selectFolder(), "selectFolderTitle", "selectFolderCloseButton");
    // The callbacks stay empty because the overlay the buttons must close exists only further
    // down, where they are connected.
    auto *cancel = new CustomFilledButton([] {}, std::nullopt, texts->cancel());
    cancel->setObjectName(QStringLiteral("selectFolderCancelButton"));
    auto *ok = new CustomFilledButton([] {}, std::nullopt, texts->ok());
    ok->setObjectName(QStringLiteral("selectFolderOkButton"));
    auto *dialog = new CustomDialog(title.row, picker, { cancel, ok });
    QPointer<DialogOverlay> overlay = DialogOverlay::open(
        context, dialog, { .barrierDismissible = options.barrierDismissible, .dismissResult = QVariant() });
    if (!overlay)
        return nullptr;
    connect(cancel, &QPushButton::clicked, overlay, [overlay] { overlay->finish(QVariant()); });
    connect(title.close, &QToolButton::clicked, overlay, [overlay] { overlay->finish(QVariant()); });
    // The selection is read at the click, so it is whatever the tree has chosen by then.
    connect(ok, &QPushButton::clicked, overlay,
        [overlay, picker] { overlay->finish(QVariant(picker->state()->selectedFolder()->Path)); });
    fireAndForget(picker->openAfterFirstFrame(), QStringLiteral("BrowseFolderSelectDialog open"));
    return overlay;
}

QCoro::Task<std::optional<QString>> BrowseFolderSelectDialog::pick(
    QWidget *context, QString remoteName, QString initialPath, Options options)
{
    QPointer<DialogOverlay> overlay = open(context, std::move(remoteName), std::move(initialPath), options);
    if (!overlay)
        co_return std::nullopt;
    const QVariant result = co_await DialogOverlay::result(overlay);
    // Tests validity, not emptiness: the root is an empty path in a valid QVariant and returns as
    // an empty string, while Cancel gives nullopt.
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toString();
}
