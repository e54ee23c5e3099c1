/*
 * Shows the engine's current mounts in a dialog and lets the user open, unmount or add to them.
 * The list is fetched asynchronously into one stored copy, and the content is then rebuilt whole
 * from that copy, from the current texts and from the remote list, so a change in any of them
 * leads to the same redraw. A successful unmount or new mount changes no row directly: it fetches
 * the list again, so what is drawn comes from the engine's answer. The requests run as coroutines
 * that can outlive the dialog, which is why each checks a guarded pointer after waiting.
 */
#include "view/mount_and_sync/mount_manager_dlg.h"

#include "controller/api_mount_calls.h"
#include "controller/connection_controller.h"
#include "controller/fetch_remote_list.h"
#include "controller/mount_dialog_state.h"
#include "controller/mount_requests.h"
#include "l10n/localization_notifier.h"
#include "util/file_manager_launcher.h"
#include "util/fire_and_forget.h"
#include "view/components/card_scroll.h"
#include "view/components/custom_buttons.h"
#include "view/components/custom_dialog.h"
#include "view/components/dialog_overlay.h"
#include "view/components/dialog_title_row.h"
#include "view/components/dialogs.h"
#include "view/components/progress_ring.h"
#include "view/components/remote_icon.h"
#include "view/components/text_label.h"
#include "view/mount_and_sync/mount_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace
{

constexpr int kMountsWidth = 600;
constexpr int kMountsHeight = 700;

// The button is created without a parent; it gets one when the row's layout takes it in.
QPushButton *textButton(const QString &text, const char *name)
{
    auto *button = new QPushButton(text);
    button->setObjectName(QLatin1String(name));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// Both signals are connected with this dialog as receiver, so they stop with it. The first drawing
// is only queued here and runs from the event loop, after the constructor has returned.
MountManagerDlg::MountManagerDlg(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("MountManagerDlg"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(&localizationProvider(), &LocalizationNotifier::changed, this, &MountManagerDlg::redraw);
    connect(&fetchRemoteListProvider(), &FetchRemoteList::changed, this, &MountManagerDlg::redraw);
    redraw();
    fireAndForget(reload(), QStringLiteral("MountManagerDlg list"));
}

// Replaces the stored list as a whole. The loading flag is cleared here and not set again for
// later fetches, so the old rows stay visible until the new answer is in. The signal at the end
// goes out before the queued redraw has run: a listener that looks at the rows must wait for one
// more turn of the event loop.
QCoro::Task<> MountManagerDlg::reload()
{
    // The dialog may be closed while the request is pending; the coroutine would then resume with
    // a dangling this, so no member may be touched before the check below.
    QPointer<MountManagerDlg> self(this);
    const QList<MountPoint> mounts = co_await API::fetchMountList();
    if (!self)
        co_return;
    m_mounts = mounts;
    m_loading = false;
    redraw();
    Q_EMIT listed();
}

void MountManagerDlg::redraw()
{
    // Calls that arrive before the timer fires share one drawing: a language change and a new list
    // in the same turn rebuild the content once.
    if (m_redrawQueued)
        return;
    m_redrawQueued = true;
    // Replaced whole, later: a button of the old drawing may be the sender running now.
    QTimer::singleShot(0, this, [this] {
        // Cleared before drawing, so that a redraw asked for from here on is queued and not lost.
        m_redrawQueued = false;
        if (m_content) {
            // Out of the dialog at once, so that no lookup finds it, and deleted later.
            m_content->hide();
            m_content->setParent(nullptr);
            // Once taken out of the dialog the old content has no parent that would delete it, so
            // this call has to.
            m_content->deleteLater();
        }
        const auto texts = localizationProvider().value();
        m_content = new QWidget;
        m_content->setObjectName(QStringLiteral("mountManagerContent"));
        auto *column = new QVBoxLayout(m_content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addSpacing(10);
        QLabel *heading = textLabel(texts->currentMounts(), { .name = "currentMountsLabel" });
        QFont font = heading->font();
        font.setPixelSize(15);
        font.setBold(true);
        heading->setFont(font);
        column->addWidget(heading);
        column->addSpacing(10);
        column->addWidget(listArea(), 1);
        auto *buttons = new QHBoxLayout;
        // Each button is preceded by a stretch and one more follows the last, so three buttons
        // share the free width in four equal parts: 200 spare pixels give 50 to each.
        const auto add = [&](const QString &text, const char *name, std::function<void()> action) {
            auto *button = new CustomFilledButton(std::move(action), std::nullopt, text);
            button->setObjectName(QLatin1String(name));
            buttons->addStretch(1);
            buttons->addWidget(button);
        };
        add(texts->newMount(), "newMountButton",
            [this] { fireAndForget(newMount(), QStringLiteral("MountManagerDlg new mount")); });
        add(texts->unmountAll(), "unmountAllButton",
            [this] { fireAndForget(unmountAll(), QStringLiteral("MountManagerDlg unmount all")); });
        // The dialog holds no pointer to its overlay, so it looks for it up the parent chain;
        // without one the button does nothing.
        add(texts->close(), "mountManagerCloseButton", [this] {
            for (QWidget *w = this; w; w = w->parentWidget())
                if (auto *overlay = qobject_cast<DialogOverlay *>(w)) {
                    overlay->finish(false);
                    return;
                }
        });
        buttons->addStretch(1);
        column->addLayout(buttons);
        m_layout->addWidget(m_content);
    });
}

// The loading check comes before the empty check, because the list is also empty before the first
// answer and would be reported as having no mounts.
QWidget *MountManagerDlg::listArea()
{
    const auto texts = localizationProvider().value();
    auto *area = new QWidget;
    area->setObjectName(QStringLiteral("mountListArea"));
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    if (m_loading) {
        column->addWidget(new ProgressRing(4, 36), 0, Qt::AlignCenter);
        return area;
    }
    if (m_mounts.isEmpty()) {
        column->addWidget(textLabel(texts->noActiveMounts(), { .name = "noActiveMountsLabel" }), 0, Qt::AlignCenter);
        return area;
    }
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("mountList"));
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    for (const MountPoint &mount : m_mounts)
        rows->addWidget(mountRow(mount));
    // Takes up the spare height, so that a few rows stay together at the top.
    rows->addStretch(1);
    column->addWidget(cardScroll(list));
    return area;
}

// The icon is looked up by the text before the first colon: "photos:2024/may" gives "photos". A
// source without a colon is used whole.
QWidget *MountManagerDlg::mountRow(const MountPoint &mount)
{
    const auto texts = localizationProvider().value();
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("mountRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(0);
    // A remote that is not configured (a local path) gets the local-storage icon.
    const QString remoteName = mount.fs.section(QLatin1Char(':'), 0, 0);
    auto *icon = new QLabel;
    icon->setObjectName(QStringLiteral("mountIcon"));
    icon->setFixedSize(24, 24);
    icon->setPixmap(remoteIcon(fetchRemoteListProvider().getRemoteItem(remoteName), 20, 24).pixmap(24, 24));
    layout->addWidget(icon);
    layout->addSpacing(8);
    QLabel *text = textLabel(mount.fs + QStringLiteral(" -> ") + mount.mountPoint, { .name = "mountText" });
    text->setWordWrap(true);
    layout->addWidget(text, 1);
    QPushButton *open = textButton(texts->open(), "openMountButton");
    // The mount is captured by value, since the parameter refers into a list that the next reload
    // replaces. The method needs this-> because the local button hides its name.
    connect(open, &QPushButton::clicked, this, [this, mount] { this->open(mount); });
    layout->addWidget(open);
    QPushButton *unmountButton = textButton(texts->unmount(), "unmountButton");
    connect(unmountButton, &QPushButton::clicked, this,
        [this, mount] { fireAndForget(unmount(mount), QStringLiteral("MountManagerDlg unmount")); });
    layout->addWidget(unmountButton);
    return row;
}

void MountManagerDlg::open(const MountPoint &mount)
{
    // A mount point is a folder of the engine's machine: this machine's file manager can
    // show it only when the engine runs here.
    if (MountEngineHost::of(connectionControllerProvider().currentConnection()).onThisMachine) {
        // The callback may run after the dialog has closed, so it holds a guarded pointer and its
        // own copy of the path.
        QPointer<MountManagerDlg> self(this);
        const QString where = mount.mountPoint;
        openInFileManager(QString(), where, true, [self, where] {
            const auto texts = localizationProvider().value();
            showAlertDialog(texts->ok(), texts->noFileManager(where), self, texts->open());
        });
        return;
    }
    const auto texts = localizationProvider().value();
    showAlertDialog(
        texts->ok(), texts->mountIsOnEngineComputer() + QStringLiteral("\n\n") + mount.mountPoint, this, texts->open());
}

// The mount is taken by value so that the coroutine owns it: a redraw during the wait deletes the
// row, and with it the copy held by the button's handler.
QCoro::Task<> MountManagerDlg::unmount(MountPoint mount)
{
    QPointer<MountManagerDlg> self(this);
    const API::UnmountResult ended = co_await mountRequests::unmount(mount.mountPoint);
    if (!self)
        co_return;
    const auto texts = localizationProvider().value();
    // A failure says why ("device or resource busy": a program still has a file open there).
    showAlertDialog(texts->ok(),
        mount.fs + QLatin1Char(' ') + (ended ? texts->unmountSuccess() : texts->unmountFailedBecause(ended.error)),
        this, texts->unmount());
    // After a failure the stored list and its rows are kept as they are.
    if (ended)
        co_await reload();
}

// The result is a plain yes or no, so unlike the single unmount the failure message carries no
// reason.
QCoro::Task<> MountManagerDlg::unmountAll()
{
    QPointer<MountManagerDlg> self(this);
    const bool ended = co_await mountRequests::unmountAll();
    if (!self)
        co_return;
    const auto texts = localizationProvider().value();
    showAlertDialog(
        texts->ok(), ended ? texts->unmountAllSuccess() : texts->unmountAllFailed(), this, texts->unmountAll());
    if (ended)
        co_await reload();
}

// A mount dialog closed without mounting gives false, and the list is not fetched again.
QCoro::Task<> MountManagerDlg::newMount()
{
    QPointer<MountManagerDlg> self(this);
    const bool mounted = co_await MountDialog::showFromManager(this);
    if (self && mounted)
        co_await reload();
}

// Returns null when the overlay could not be opened.
DialogOverlay *MountManagerDlg::show(QWidget *context)
{
    const auto texts = localizationProvider().value();
    auto *manager = new MountManagerDlg;
    const DialogTitleRow titleRow
        = makeDialogTitleRow(texts->mountManager(), "mountManagerTitle", "mountManagerCloseIcon");
    QLabel *title = titleRow.title;
    QToolButton *close = titleRow.close;
    // The title row lies outside the manager's content, so the redraw does not reach it and it
    // follows language changes by itself, for as long as the label exists.
    QObject::connect(&localizationProvider(), &LocalizationNotifier::changed, title,
        [title] { title->setText(localizationProvider().value()->mountManager()); });
    auto *body = new CustomContainerInDlg(kMountsWidth, kMountsHeight, QMargins(12, 12, 12, 12), manager);
    auto *dialog = new CustomDialog(titleRow.row, body, {});
    QPointer<DialogOverlay> overlay = DialogOverlay::open(context, dialog);
    if (!overlay)
        return nullptr;
    // Ends the dialog with the same result as the Close button below the list.
    QObject::connect(close, &QToolButton::clicked, overlay, [overlay] { overlay->finish(false); });
    return overlay;
}
