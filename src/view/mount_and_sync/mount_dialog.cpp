/*
 * Asks what to mount and where, then sends the request to the engine. The input lives in m_state:
 * the controls are drawn from it and their handlers write back to it, so redrawNow() can throw the
 * whole content away and build it again. The constructor draws at once, then starts coroutines
 * that fill in drives and initial values and draw again. mount() turns the state into a plan,
 * reports what is missing or performs it, and finishes the overlay with true on success. open()
 * needs the engine's mount defaults; show() and showFromManager() fetch them first when they are
 * absent.
 */
#include "view/mount_and_sync/mount_dialog.h"

#include "controller/connection_controller.h"
#include "controller/drive_listing.h"
#include "controller/fetch_remote_list.h"
#include "controller/mount_controller.h"
#include "controller/mount_driver_check.h"
#include "controller/mount_requests.h"
#include "controller/sync_items_info.h"
#include "l10n/localization_notifier.h"
#include "util/app_log.h"
#include "util/fire_and_forget.h"
#include "util/launch_url.h"
#include "view/app_theme.h"
#include "view/components/custom_buttons.h"
#include "view/components/custom_dialog.h"
#include "view/components/delayed_tool_tip.h"
#include "view/components/dialog_overlay.h"
#include "view/components/dialog_title_row.h"
#include "view/components/dialogs.h"
#include "view/components/guarded_call.h"
#include "view/components/remote_icon.h"
#include "view/components/text_label.h"
#include "view/mount_and_sync/browse_folder_select_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoroTimer>

#include <algorithm>

#include <l10n/app_localizations.h>

namespace
{

constexpr int kContainerWidth = 800;
constexpr int kMountLabelBox = 54;

// One picker for the whole process, created empty on first use; while it is empty, pickFolder()
// opens the real dialog.
MountDialog::FolderPicker &mountFolderPicker()
{
    static MountDialog::FolderPicker picker;
    return picker;
}

QCoro::Task<std::optional<QString>> pickFolder(QWidget *context, QString remoteName, QString initialPath)
{
    if (mountFolderPicker())
        co_return co_await mountFolderPicker()(context, std::move(remoteName), std::move(initialPath));
    // Unlike the picker's default, a click beside it does not close it.
    co_return co_await BrowseFolderSelectDialog::pick(
        context, std::move(remoteName), std::move(initialPath), { .barrierDismissible = false });
}

MountEngineHost selectedHost()
{
    return MountEngineHost::of(connectionControllerProvider().currentConnection());
}

// Starts at the widget itself and climbs through its parents. Gives null for a widget that sits in
// no overlay, so callers check before finishing it.
DialogOverlay *overlayOf(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (auto *overlay = qobject_cast<DialogOverlay *>(w))
            return overlay;
    return nullptr;
}

// A row's label in the box of the row labels: 54 pixels, or as wide as the longer of "Mount:"
// and "Target:" in the current language, so that the rows keep one column.
QLabel *boxedLabel(const QString &text)
{
    QLabel *label = textLabel(text + QLatin1Char(':'));
    const auto texts = localizationProvider().value();
    const QFontMetrics metrics(label->font());
    // The 2 pixels are slack beside the text. If the longer label measures 60 pixels, both rows
    // get 62; if it measures 40, the 54 wins.
    label->setFixedWidth(std::max({ kMountLabelBox, metrics.horizontalAdvance(texts->mount() + QLatin1Char(':')) + 2,
        metrics.horizontalAdvance(texts->target() + QLatin1Char(':')) + 2 }));
    return label;
}

QPushButton *linkButton(const QString &text, const char *name)
{
    auto *button = new QPushButton(text);
    button->setObjectName(QLatin1String(name));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    QFont font = button->font();
    font.setPixelSize(13);
    font.setUnderline(true);
    button->setFont(font);
    return button;
}

QLineEdit *field(const QString &text, const QString &hint, const char *name, int width = 0)
{
    auto *edit = new QLineEdit(text);
    edit->setObjectName(QLatin1String(name));
    edit->setPlaceholderText(hint);
    // A width of 0 leaves the field free to stretch, as the remote path does in its row.
    if (width > 0)
        edit->setFixedWidth(width);
    return edit;
}

QHBoxLayout *rowLayout(QWidget *row)
{
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// An alert over the dialog with the driver's download page beside OK; the page leaves the
// alert open.
void showDriverAlert(QWidget *context, const QString &title, const QString &message, const QString &url)
{
    const auto texts = localizationProvider().value();
    auto *body = textLabel(message, { .name = "driverAlertMessage" });
    body->setWordWrap(true);
    auto *titleLabel = textLabel(title, { .name = "driverAlertTitle" });
    auto *download = dialogTextButton(texts->goToDownloadPage(), "goToDownloadPageButton");
    auto *ok = dialogTextButton(texts->ok(), "driverAlertOkButton");
    auto *dialog = new StandardDialog(titleLabel, body, { download, ok });
    dialog->setMaximumWidth(520);
    QPointer<DialogOverlay> overlay = DialogOverlay::open(context, dialog);
    if (!overlay)
        return;
    QObject::connect(ok, &QPushButton::clicked, overlay, [overlay] { overlay->finish(false); });
    // The address is captured by value, because the alert outlives this function.
    QObject::connect(download, &QPushButton::clicked, overlay,
        [url] { fireAndForget(launchURL(url), QStringLiteral("MountDialog download page")); });
}

} // namespace

MountDialog::MountDialog(int paneIndex, const MountOptions &defaults, QWidget *parent)
    : QWidget(parent)
    , m_paneIndex(paneIndex)
    , m_state(selectedHost(), defaults, fetchRemoteListProvider().remoteItems(), SyncItemsInfo::instance().localRoots)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("MountDialog"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Goes through redraw(), so several changes in one round of the event loop cost one drawing.
    connect(&localizationProvider(), &LocalizationNotifier::changed, this, &MountDialog::redraw);
    redrawNow();
    // Only Windows hosts have drive letters to look for. The search runs beside initialize() and
    // either may finish first, so each draws again by itself.
    if (m_state.host().isWindows())
        fireAndForget(searchDrives(), QStringLiteral("MountDialog drives"));
    fireAndForget(initialize(), QStringLiteral("MountDialog initialize"));
}

void MountDialog::setFolderPickerForTesting(FolderPicker picker)
{
    // Applies to every dialog opened afterwards as well; passing an empty function brings the real
    // picker back.
    mountFolderPicker() = std::move(picker);
}

QCoro::Task<> MountDialog::searchDrives()
{
    QPointer<MountDialog> self(this);
    QList<WindowsDrive> found;
    try {
        found = co_await driveListing::getDrives(m_state.host().embedded);
    } catch (const std::exception &e) {
        // The drives stay the local roots and every letter stays offered.
        appLogDebug(QStringLiteral("MountDialog: drive search failed: ") + QString::fromUtf8(e.what()));
        // Leaves without drivesFound(): the signal tells of a finished search only, not of a
        // failed one.
        co_return;
    }
    if (!self)
        co_return;
    m_state.applyDrives(found);
    // Drawn at once rather than queued, so that listeners of drivesFound() already see the new
    // controls.
    redrawNow();
    Q_EMIT drivesFound();
}

QCoro::Task<> MountDialog::initialize()
{
    QPointer<MountDialog> self(this);
    // After the first frame, as the pane's location may be published in this round.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self)
        co_return;
    const auto &panels = SyncItemsInfo::instance().panels;
    // An index outside the panes, such as the -1 that showFromManager() passes, gives an empty
    // location instead of reading past the end.
    const SyncInfo location = m_paneIndex >= 0 && m_paneIndex < int(panels.size()) ? panels[m_paneIndex] : SyncInfo {};
    m_state.setInitialValues(location, currentUserName(), QDir::homePath());
    redrawNow();
    // Comes after the fields are filled and drawn, so a slow check does not hold the form back.
    co_await checkDriver();
    if (!self)
        co_return;
    // Means that the initial values are in and the driver check has ended; an alert it raised may
    // still be open.
    m_initialized = true;
    Q_EMIT initialized();
}

QCoro::Task<> MountDialog::checkDriver()
{
    QPointer<MountDialog> self(this);
    // A copy in the coroutine's own frame, since the dialog may be gone when the check returns.
    const MountEngineHost host = m_state.host();
    const mountDriverCheck::Result result = co_await mountDriverCheck::check(host);
    if (!self || result == mountDriverCheck::Result::installed)
        co_return;
    DialogOverlay *overlay = overlayOf(this);
    // The user may have closed the dialog during the check. A finished overlay can still exist for
    // a while, and an alert over it would concern a dialog no longer on show.
    if (!overlay || overlay->isFinished())
        co_return;
    const auto texts = localizationProvider().value();
    // An unknown answer is only a warning without a download link; the two alerts below are for a
    // driver known to be absent.
    if (result == mountDriverCheck::Result::cannotCheck) {
        showAlertDialog(texts->ok(), texts->cannotCheckIfSoftwareForMountingIsInstalled(), this, texts->warning());
        co_return;
    }
    if (host.isWindows())
        showDriverAlert(this, texts->error(), texts->winFSPNotInstalled(), mountDriverCheck::winFspDownloadUrl());
    else
        showDriverAlert(this, texts->error(), texts->macFUSENotInstalled(), mountDriverCheck::macFuseUrl());
}

void MountDialog::redraw()
{
    // Later: the control whose signal asks for it may be running now.
    if (m_redrawQueued)
        return;
    m_redrawQueued = true;
    // With the dialog as context, the timer's call is dropped if the dialog is deleted first.
    QTimer::singleShot(0, this, [this] {
        // A redrawNow() in between has cleared the flag and already drawn the latest state, so the
        // queued drawing is skipped.
        if (m_redrawQueued)
            redrawNow();
    });
}

void MountDialog::redrawNow()
{
    m_redrawQueued = false;
    // These labels belong to the drawing about to go, and the advanced ones are not made again
    // while that section is hidden. Null tells updateHints() and mount() that there is nothing to
    // write to.
    m_cacheMaxSizeHint = m_cacheMaxAgeHint = m_dirCacheTimeHint = m_nameError = nullptr;
    // Has to precede targetRow(), which looks the choice up among the target entries.
    m_state.normalizeTargetChoice();
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("mountDialogContent"));
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(mountRow());
    column->addSpacing(10);
    column->addWidget(targetRow());
    column->addSpacing(15);
    const auto texts = localizationProvider().value();
    auto *toggle = linkButton(m_state.showAdvancedOptions ? texts->hideAdvancedOptions() : texts->showAdvancedOptions(),
        "advancedOptionsToggle");
    connect(toggle, &QPushButton::clicked, this, [this] { setShowAdvancedOptions(!m_state.showAdvancedOptions); });
    column->addWidget(toggle, 0, Qt::AlignLeft);
    if (m_state.showAdvancedOptions)
        column->addWidget(advancedOptions());
    column->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("mountDialogScroll"));
    scroll->setWidget(m_content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);
    // The old drawing leaves the dialog at once (no lookup finds it) and is deleted later.
    if (QLayoutItem *item = m_layout->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            old->hide();
            // Without this, the lookup of the name field in mount() could find the old field
            // instead of the new one.
            old->setParent(nullptr);
            old->deleteLater();
        }
        // takeAt() hands the layout item over to the caller; deleting it does not delete the
        // widget it held.
        delete item;
    }
    m_layout->addWidget(scroll);
    // As tall as the column at the dialog's width (wrapped hints included), up to a limit.
    const int width = kContainerWidth - 32;
    // The width is 768: the container's 800 less its margins of 16 on either side. A column whose
    // height does not depend on its width is measured by its size hint.
    const int height
        = m_content->hasHeightForWidth() ? m_content->heightForWidth(width) : m_content->sizeHint().height();
    // A column of 300 pixels gives a minimum of 324; one of 700 would need 724 and gets 600, with
    // the rest reached by scrolling.
    scroll->setMinimumHeight(std::min(height + 24, 600));
    // The hint labels are created empty and get their texts here.
    updateHints();
}

QWidget *MountDialog::mountRow()
{
    const auto texts = localizationProvider().value();
    auto *row = new QWidget;
    QHBoxLayout *layout = rowLayout(row);
    layout->addWidget(boxedLabel(texts->mount()));
    auto *remotes = new QComboBox;
    remotes->setObjectName(QStringLiteral("remoteCombo"));
    remotes->setFixedWidth(200);
    remotes->setIconSize(QSize(24, 24));
    for (const RemoteItem &item : m_state.remoteItems)
        remotes->addItem(remoteIcon(item, 20, 24), item.remoteName);
    // A local root taken from the pane is no entry of the list and is still what is mounted.
    remotes->setCurrentIndex(m_state.selectedRemote ? m_state.remoteNames.indexOf(*m_state.selectedRemote) : -1);
    // activated comes from the user's choice only, so setting the index while drawing does not
    // count as choosing a remote.
    connect(remotes, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= m_state.remoteNames.size())
            return;
        // The index is looked up in remoteNames while the entries came from remoteItems, so the
        // two lists must keep the same order.
        m_state.chooseRemote(m_state.remoteNames.at(index));
        redraw();
    });
    layout->addWidget(remotes);
    layout->addSpacing(10);
    QLineEdit *path = field(m_state.remotePath, texts->path(), "remotePathField");
    // Typing only updates the state and asks for no redraw, which would replace the field and take
    // the cursor away in mid-word.
    connect(path, &QLineEdit::textEdited, this, [this](const QString &text) { m_state.remotePath = text; });
    layout->addWidget(path, 1);
    layout->addSpacing(8);
    auto *browse = linkButton(texts->browse(), "browseRemoteButton");
    connect(browse, &QPushButton::clicked, this,
        [this] { fireAndForget(browseRemotePath(), QStringLiteral("MountDialog browse")); });
    layout->addWidget(browse);
    return row;
}

QWidget *MountDialog::mountFolderNameField(int width)
{
    const auto texts = localizationProvider().value();
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QLineEdit *name = field(m_state.mountFolderName, texts->mountFolderName(), "mountFolderNameField", width);
    column->addWidget(name);
    m_nameError = textLabel(texts->thisFieldIsRequired(), { .name = "mountFolderNameError", .pixelSize = 12 });
    QPalette red = m_nameError->palette();
    red.setColor(QPalette::WindowText, legibleOn(appThemeProvider().value().colors().panel, QColor(0xd3, 0x2f, 0x2f)));
    m_nameError->setPalette(red);
    // An empty name shows the message from the first drawing on, not only after an attempt to
    // mount.
    m_nameError->setVisible(m_state.mountFolderName.isEmpty());
    column->addWidget(m_nameError);
    // The handler keeps the label of its own drawing. The member moves on to another label, or to
    // null, with the next one.
    QPointer<QLabel> error = m_nameError;
    connect(name, &QLineEdit::textEdited, this, [this, error](const QString &text) {
        m_state.mountFolderName = text;
        if (error)
            error->setVisible(text.isEmpty());
    });
    return box;
}

QWidget *MountDialog::targetRow()
{
    // A Windows host offers a drive letter or a folder; elsewhere the target is a folder path with
    // a name field beside it.
    return m_state.host().isWindows() ? windowsTargetRow() : otherTargetRow();
}

QWidget *MountDialog::windowsTargetRow()
{
    const auto texts = localizationProvider().value();
    auto *row = new QWidget;
    QHBoxLayout *layout = rowLayout(row);
    layout->addWidget(boxedLabel(texts->target()));
    auto *targets = new QComboBox;
    targets->setObjectName(QStringLiteral("targetCombo"));
    // The narrow combo makes room for the path and name fields. With a label of 54 pixels, the
    // fixed widths and gaps of the local-path row add up to 734 of the 768 available, which leaves
    // 34 for the check box.
    targets->setFixedWidth(m_state.mountToLocalPath ? 50 : 250);
    const QStringList entries = m_state.targetEntries();
    targets->addItems(entries);
    targets->setCurrentIndex(entries.indexOf(m_state.targetChoice));
    // The entries are captured by value, so the index still fits the list on show if a drive
    // search changes the state before the next drawing.
    connect(targets, &QComboBox::activated, this, [this, entries](int index) {
        if (index >= 0 && index < entries.size())
            m_state.targetChoice = entries.at(index);
    });
    layout->addWidget(targets);
    layout->addSpacing(10);
    if (m_state.mountToLocalPath) {
        QLineEdit *path = field(m_state.targetPath, texts->path(), "targetPathField", 230);
        connect(path, &QLineEdit::textEdited, this, [this](const QString &text) { m_state.targetPath = text; });
        layout->addWidget(path);
        layout->addSpacing(5);
        auto *browse = linkButton(texts->browse(), "browseTargetButton");
        browse->setFixedWidth(80);
        connect(browse, &QPushButton::clicked, this,
            [this] { fireAndForget(browseTargetPath(), QStringLiteral("MountDialog browse target")); });
        layout->addWidget(browse);
        layout->addSpacing(5);
        layout->addWidget(mountFolderNameField(170), 0, Qt::AlignTop);
        layout->addSpacing(5);
    }
    auto *check = new QCheckBox;
    check->setObjectName(QStringLiteral("mountLocalPathCheck"));
    check->setChecked(m_state.mountToLocalPath);
    // Connected after setChecked(). The other way round, drawing a checked box would emit toggled
    // and queue another drawing, which would do the same again without end.
    connect(check, &QCheckBox::toggled, this, &MountDialog::setMountToLocalPath);
    layout->addWidget(check);
    layout->addSpacing(5);
    QLabel *label = textLabel(QString(), { .name = "mountLocalPathLabel", .pixelSize = 16 });
    const int width = m_state.mountToLocalPath ? 120 : 200;
    label->setFixedWidth(width);
    // The text is cut to the fixed width, so the tool tip carries it in full.
    label->setText(label->fontMetrics().elidedText(texts->mountLocalPath(), Qt::ElideRight, width));
    label->setToolTip(texts->mountLocalPath());
    DelayedToolTip::install(label);
    layout->addWidget(label);
    layout->addStretch(1);
    return row;
}

QWidget *MountDialog::otherTargetRow()
{
    const auto texts = localizationProvider().value();
    auto *row = new QWidget;
    QHBoxLayout *layout = rowLayout(row);
    layout->addWidget(boxedLabel(texts->target()), 0, Qt::AlignTop);
    QLineEdit *path = field(m_state.targetPath, texts->path(), "targetPathField", 250);
    // The path can't be typed here, so it has no edit handler; the folder name beside it is the
    // part the user changes.
    path->setReadOnly(true);
    layout->addWidget(path, 0, Qt::AlignTop);
    layout->addSpacing(10);
    // Between two fields of 250: a long name (Spanish) takes two lines rather than push the
    // field out of the dialog.
    QLabel *name = textLabel(texts->mountFolderName() + QLatin1Char(':'), { .name = "mountFolderNameLabel" });
    name->setWordWrap(true);
    layout->addWidget(name, 0, Qt::AlignTop);
    layout->addSpacing(5);
    layout->addWidget(mountFolderNameField(250), 0, Qt::AlignTop);
    layout->addStretch(1);
    return row;
}

QWidget *MountDialog::advancedOptions()
{
    const auto texts = localizationProvider().value();
    // A reference, not a copy: the handlers below write through references into these options, so
    // the object must stay in place as long as the controls live.
    MountOptions &options = m_state.mountOptions;
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("advancedOptions"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 10, 0, 0);
    column->setSpacing(10);
    const auto label = [](const QString &text) { return textLabel(text + QLatin1Char(':'), { .pixelSize = 16 }); };
    // Adds one row, closed by a stretch that keeps its parts to the left, and returns the layout
    // so that a caller can still change it.
    const auto line = [&](std::initializer_list<QWidget *> parts) {
        auto *row = new QWidget;
        QHBoxLayout *layout = rowLayout(row);
        layout->setSpacing(10);
        for (QWidget *part : parts)
            layout->addWidget(part);
        layout->addStretch(1);
        column->addWidget(row);
        return layout;
    };
    // A hint takes the rest of its row and wraps there.
    const auto hint = [](const char *name) {
        QLabel *label = textLabel(QString(), { .name = name });
        label->setWordWrap(true);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        return label;
    };
    const auto withHint = [](QHBoxLayout *row, QLabel *hintLabel) {
        // With the stretch left in, it would share the free width with the hint. takeAt() gives up
        // ownership of the item, hence the delete.
        delete row->takeAt(row->count() - 1); // the row's closing stretch
        row->setStretchFactor(hintLabel, 1);
    };
    const auto check = [this](bool &bound, const char *name) {
        auto *box = new QCheckBox;
        box->setObjectName(QLatin1String(name));
        box->setChecked(bound);
        // Capturing a reference parameter by reference binds to the option itself, so the handler
        // stays valid after this lambda has returned.
        connect(box, &QCheckBox::toggled, this, [&bound](bool on) { bound = on; });
        return box;
    };
    const auto combo = [this](const QStringList &entries, QString &bound, const char *name) {
        auto *list = new QComboBox;
        list->setObjectName(QLatin1String(name));
        list->setFixedWidth(200);
        list->addItems(entries);
        list->setCurrentIndex(entries.indexOf(bound));
        connect(list, &QComboBox::activated, this, [entries, &bound](int index) {
            if (index >= 0 && index < entries.size())
                bound = entries.at(index);
        });
        return list;
    };
    const auto text = [this](QString &bound, const char *name, int width) {
        QLineEdit *edit = field(bound, QString(), name, width);
        connect(edit, &QLineEdit::textEdited, this, [this, &bound](const QString &value) {
            // Kept as typed, without a check; a value that is no whole number comes to light in
            // mount(), through the plan.
            bound = value;
            // Every text field built here refreshes the hints, also those without one of their
            // own, which costs only three label updates.
            updateHints();
        });
        return edit;
    };

    line({ label(texts->volumeName()), text(options.mount.volumeNameController, "volumeNameField", 250) });
    // Without any known mount type the row is left out rather than shown with an empty list.
    if (!options.mountTypes.isEmpty())
        line({ label(texts->mountType()), combo(options.mountTypes, options.mountType, "mountTypeCombo") });
    {
        auto *row = new QWidget;
        QHBoxLayout *layout = rowLayout(row);
        layout->setSpacing(10);
        layout->addWidget(label(texts->networkDrive()));
        layout->addWidget(check(options.mount.networkMode, "networkDriveCheck"));
        layout->addStretch(1);
        layout->addWidget(label(texts->readOnly()));
        layout->addWidget(check(options.vfs.readOnly, "readOnlyCheck"));
        layout->addStretch(1);
        column->addWidget(row);
    }
    QHBoxLayout *allowOther = line({ label(texts->allowOther()) });
    allowOther->insertSpacing(1, 10); // with the row spacing after it: 20 px
    // The row holds the label, the spacing just inserted and the closing stretch, so index 2 puts
    // the box between the last two.
    allowOther->insertWidget(2, check(options.mount.allowOther, "allowOtherCheck"));
    line({ label(texts->cacheMode()), combo(options.cacheModes, options.cacheMode, "cacheModeCombo") });
    m_cacheMaxSizeHint = hint("cacheMaxSizeHint");
    // The same label goes into the row and to withHint(), and the member keeps it for
    // updateHints().
    withHint(line({ label(texts->cacheMaxSize()), text(options.vfs.cacheMaxSizeController, "cacheMaxSizeField", 250),
                 m_cacheMaxSizeHint }),
        m_cacheMaxSizeHint);
    m_cacheMaxAgeHint = hint("cacheMaxAgeHint");
    withHint(line({ label(texts->cacheMaxAge()), text(options.vfs.cacheMaxAgeController, "cacheMaxAgeField", 250),
                 m_cacheMaxAgeHint }),
        m_cacheMaxAgeHint);
    m_dirCacheTimeHint = hint("dirCacheTimeHint");
    withHint(line({ label(texts->dirCacheTime()), text(options.vfs.dirCacheTimeController, "dirCacheTimeField", 250),
                 m_dirCacheTimeHint }),
        m_dirCacheTimeHint);
    // The two permission fields are offered for hosts other than Windows only.
    if (!m_state.host().isWindows()) {
        auto *row = new QWidget;
        QHBoxLayout *layout = rowLayout(row);
        layout->setSpacing(10);
        layout->addWidget(label(texts->dirPermissions()));
        layout->addWidget(text(options.vfs.dirPermsController, "dirPermsField", 150));
        layout->addStretch(1);
        layout->addWidget(label(texts->filePermissions()));
        layout->addWidget(text(options.vfs.filePermsController, "filePermsField", 150));
        layout->addStretch(1);
        column->addWidget(row);
    }
    return box;
}

void MountDialog::updateHints()
{
    const auto texts = localizationProvider().value();
    const VFSOption &vfs = m_state.mountOptions.vfs;
    // Null while the advanced options are hidden, as redrawNow() clears the pointers and only
    // advancedOptions() sets them.
    if (m_cacheMaxSizeHint)
        m_cacheMaxSizeHint->setText(mountHints::sizeHint(vfs.cacheMaxSizeController, texts->cacheMaxSizeDescription()));
    if (m_cacheMaxAgeHint)
        m_cacheMaxAgeHint->setText(
            mountHints::durationHint(vfs.cacheMaxAgeController, texts->cacheMaxAgeDescription(), texts->minutes()));
    if (m_dirCacheTimeHint)
        m_dirCacheTimeHint->setText(
            mountHints::durationHint(vfs.dirCacheTimeController, texts->cacheMaxAgeDescription(), texts->minutes()));
}

void MountDialog::setMountToLocalPath(bool on)
{
    m_state.setMountToLocalPath(on, SyncItemsInfo::instance().localSyncInfo);
    // Has to be the queued form: the check box emitting the signal belongs to the drawing that
    // gets replaced.
    redraw();
}

void MountDialog::setShowAdvancedOptions(bool on)
{
    m_state.showAdvancedOptions = on;
    redraw();
}

QCoro::Task<> MountDialog::browseRemotePath()
{
    // Without a chosen remote there is no storage to list, so the button does nothing.
    if (!m_state.selectedRemote)
        co_return;
    QPointer<MountDialog> self(this);
    const std::optional<QString> picked = co_await pickFolder(this, *m_state.selectedRemote, m_state.remotePath);
    // A cancelled picker leaves the path as it was. A root choice is an empty string but still a
    // value, so it passes.
    if (!self || !picked)
        co_return;
    m_state.remotePath = MountDialogState::pickedRemotePath(*picked);
    redraw();
}

QCoro::Task<> MountDialog::browseTargetPath()
{
    QPointer<MountDialog> self(this);
    // The entry chosen in the target combo serves as the storage to browse.
    const std::optional<QString> picked = co_await pickFolder(this, m_state.targetChoice, m_state.targetPath);
    if (!self || !picked)
        co_return;
    m_state.targetPath = MountDialogState::pickedPath(*picked);
    redraw();
}

QCoro::Task<> MountDialog::mount()
{
    // One request at a time: a second press while the engine mounts would mount twice.
    if (m_mounting)
        co_return;
    const auto texts = localizationProvider().value();
    // The plan is taken before the wait, so edits made while the engine mounts do not alter the
    // request under way.
    const MountPlan plan = m_state.plan(SyncItemsInfo::instance().localRoots);
    switch (plan.kind) {
    case MountPlan::Kind::noRemote:
        showAlertDialog(texts->ok(), texts->remoteSelRequiredDescription(), this, texts->remoteSelRequired());
        co_return;
    case MountPlan::Kind::noFreeLetter:
        // Closes the dialog with the same result as Cancel.
        if (DialogOverlay *overlay = overlayOf(this))
            overlay->finish(false);
        co_return;
    case MountPlan::Kind::nameRequired:
        if (m_nameError)
            m_nameError->setVisible(true);
        // The dialog stays open with the cursor in the field to fill. The lookup goes by object
        // name because the field is a new widget after each drawing.
        if (auto *name = findChild<QLineEdit *>(QStringLiteral("mountFolderNameField")))
            name->setFocus();
        co_return;
    case MountPlan::Kind::notAWholeNumber: {
        // Translates the field name in the plan into the label the user sees in the advanced
        // options. A name not listed here would give an empty label.
        const QHash<QString, QString> labels { { QStringLiteral("CacheMaxSize"), texts->cacheMaxSize() },
            { QStringLiteral("CacheMaxAge"), texts->cacheMaxAge() },
            { QStringLiteral("DirCacheTime"), texts->dirCacheTime() },
            { QStringLiteral("DirPerms"), texts->dirPermissions() },
            { QStringLiteral("FilePerms"), texts->filePermissions() } };
        showAlertDialog(texts->ok(),
            texts->failedMount() + QStringLiteral("\n\n") + labels.value(plan.invalidField) + QStringLiteral(": ")
                + texts->notAWholeNumber(),
            this, texts->mount());
        co_return;
    }
    case MountPlan::Kind::ready: break;
    }
    QPointer<MountDialog> self(this);
    // Set only now, past the early returns above, so a rejected plan leaves the button usable for
    // the next try.
    m_mounting = true;
    const mountRequests::MountOutcome outcome = co_await mountRequests::performMount(plan);
    // The user may close the dialog while the engine works. The request goes on and its outcome is
    // still reported; only the dialog's own members are left alone.
    if (self)
        m_mounting = false;
    // Read again, as the language may have changed during the wait.
    const auto now = localizationProvider().value();
    if (outcome.mounted) {
        if (self)
            if (DialogOverlay *overlay = overlayOf(self); overlay && !overlay->isFinished())
                overlay->finish(true);
        // Shown over the window, because the dialog has just been closed.
        showAlertDialog(now->ok(), now->mountSuccess(), scaffoldWindow(), now->mount());
    } else {
        const QString message = outcome.reason.isEmpty() ? now->failedMount()
                                                         : now->failedMount() + QStringLiteral("\n\n") + outcome.reason;
        // A failure keeps the dialog open under the alert, so the input can be corrected and sent
        // again; without the dialog, the window takes the alert.
        showAlertDialog(
            now->ok(), message, self ? static_cast<QWidget *>(self.data()) : scaffoldWindow(), now->mount());
    }
    if (self)
        Q_EMIT mountFinished(outcome.mounted);
}

DialogOverlay *MountDialog::open(QWidget *context, int paneIndex, bool barrierDismissible)
{
    const std::optional<MountOptions> &defaults = MountController::instance().mountOptions();
    // Null here means that the defaults were not fetched yet; show() and showFromManager() deal
    // with that case.
    if (!defaults)
        return nullptr;
    const auto texts = localizationProvider().value();
    auto *dialogBody = new MountDialog(paneIndex, *defaults);

    const DialogTitleRow titleRow = makeDialogTitleRow(texts->mount(), "mountDialogTitle", "mountDialogCloseIcon");
    QLabel *title = titleRow.title;
    QToolButton *close = titleRow.close;

    auto *container = new CustomContainerInDlg(kContainerWidth, std::nullopt, QMargins(16, 16, 16, 16), dialogBody);
    auto *cancel = new CustomFilledButton([] {}, std::nullopt, texts->cancel());
    cancel->setObjectName(QStringLiteral("mountCancelButton"));
    // The button does not close the dialog itself: mount() does so on success, or when no letter
    // is free.
    auto *mountButton
        = new CustomFilledButton(guardedTask(dialogBody, &MountDialog::mount, QStringLiteral("MountDialog mount")),
            std::nullopt, texts->mount());
    mountButton->setObjectName(QStringLiteral("mountButton"));
    // The title and the buttons lie outside MountDialog, so its redraw does not reach them and
    // they need their own update on a language change.
    QObject::connect(&localizationProvider(), &LocalizationNotifier::changed, title, [title, cancel, mountButton] {
        const auto now = localizationProvider().value();
        title->setText(now->mount());
        cancel->setText(now->cancel());
        mountButton->setText(now->mount());
    });
    auto *dialog = new CustomDialog(titleRow.row, container, { cancel, mountButton });
    // Dismissing the dialog gives false, the same as Cancel, so a true result can only come from a
    // mount that succeeded.
    QPointer<DialogOverlay> overlay
        = DialogOverlay::open(context, dialog, { .barrierDismissible = barrierDismissible, .dismissResult = false });
    if (!overlay)
        return nullptr;
    QObject::connect(cancel, &QPushButton::clicked, overlay, [overlay] { overlay->finish(false); });
    QObject::connect(close, &QToolButton::clicked, overlay, [overlay] { overlay->finish(false); });
    return overlay;
}

DialogOverlay *MountDialog::show(QWidget *context, int paneIndex)
{
    // The overlay is returned only on this path. Null from show() may also mean that the dialog
    // opens later, after the fetch.
    if (MountController::instance().mountOptions())
        return open(context, paneIndex, true);
    // The defaults of an engine that did not answer at the start: asked once more.
    QPointer<QWidget> where(context);
    // The lambda captures nothing and takes its values as parameters: those are copied into the
    // coroutine's frame, while captures would vanish with the temporary lambda at the first
    // suspension.
    fireAndForget(
        [](QPointer<QWidget> where, int paneIndex) -> QCoro::Task<> {
            co_await MountController::instance().fetchMountOptions();
            // The widget that asked may be gone after the wait; the dialog or the alert then goes
            // over the window.
            QWidget *on = where ? where.data() : scaffoldWindow();
            if (MountController::instance().mountOptions()) {
                open(on, paneIndex, true);
                co_return;
            }
            const auto texts = localizationProvider().value();
            showAlertDialog(texts->ok(), texts->mountOptionsUnavailable(), on, texts->mount());
        }(where, paneIndex),
        QStringLiteral("MountDialog show"));
    return nullptr;
}

QCoro::Task<bool> MountDialog::showFromManager(QWidget *context)
{
    QPointer<QWidget> where(context);
    if (!MountController::instance().mountOptions())
        co_await MountController::instance().fetchMountOptions();
    QWidget *on = where ? where.data() : scaffoldWindow();
    // There is no pane behind this request, so -1 makes initialize() start from an empty location.
    // A click beside the dialog does not close it here, unlike in show().
    QPointer<DialogOverlay> overlay = open(on, -1, false);
    // Covers both a fetch that brought no defaults and an overlay that could not be opened.
    if (!overlay) {
        const auto texts = localizationProvider().value();
        showAlertDialog(texts->ok(), texts->mountOptionsUnavailable(), on, texts->mount());
        co_return false;
    }
    const QVariant result = co_await DialogOverlay::result(overlay);
    // True after a successful mount; Cancel, the close button and an invalid result all give
    // false.
    co_return result.toBool();
}
