/*
 * Runs the card of one remote: lays out its widgets, scales them to its width, asks for its
 * storage usage and carries out Edit, Delete and Open. A new width leads through applyMeasures()
 * to fitButtonRow(); being shown leads through refreshUsage() to requestUsage(), where a ticket
 * number picks out the latest request. The coroutines hold the card by a QPointer and copy what
 * they need later, since the card can be deleted while they wait.
 */
#include "view/remote/remote_panel.h"

#include "controller/api_mount_calls.h"
#include "controller/explorer_panel_view_state.h"
#include "controller/fetch_remote_list.h"
#include "controller/new_remote_controller.h"
#include "l10n/localization_notifier.h"
#include "util/fire_and_forget.h"
#include "view/app_theme.h"
#include "view/components/confirm_delete_dialog.h"
#include "view/components/custom_dialog.h"
#include "view/components/delayed_tool_tip.h"
#include "view/components/dialog_overlay.h"
#include "view/components/dialogs.h"
#include "view/components/outlined_button.h"
#include "view/components/snack_bar.h"
#include "view/explorer/explorer_panel_view.h"
#include "view/remote/new_remote_dialog.h"
#include "view/remote/remote_usage_view.h"
#include "view/view_openers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <l10n/app_localizations.h>

namespace
{

// Side of the icon on the full card at every width; the compact card scales 24 instead.
constexpr int kNormalIcon = 32;
constexpr int kButtonGap = 20; // before Open

// applyTheme() finds the lines by this object name. A Plain frame draws in the WindowText colour,
// which is the role set there.
QFrame *cardDividerLine()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setObjectName(QStringLiteral("cardDivider"));
    return line;
}

OutlinedButton *outlinedButton(const QString &text, const char *name)
{
    auto *button = new OutlinedButton(text);
    button->setObjectName(QLatin1String(name));
    return button;
}

// Looks through the roots of every tab in the three explorer panes and passes over a pane that has
// no view or no state. A local root does not count, whatever its name.
bool isOpenInAPane(const QString &remoteName)
{
    for (int pane = 0; pane < 3; ++pane) {
        const QPointer<ExplorerPanelView> panel = explorerPanel(pane);
        if (!panel || !panel->state())
            continue;
        for (const ExplorerTab &tab : panel->state()->tabs())
            for (const RemoteItem &root : tab.roots)
                if (!root.isLocal && root.remoteName == remoteName)
                    return true;
    }
    return false;
}

} // namespace

// The compact card leaves m_edit, m_delete and m_buttonGap null, and the other methods test for
// that. Theme and measures come last because they reach into the labels, the usage view and the
// button row made before them.
RemotePanel::RemotePanel(RemoteItem remote, ChangeCallback changed, bool compact, int panelIndex, QWidget *parent)
    : QFrame(parent)
    , m_remote(std::move(remote))
    , m_changed(std::move(changed))
    , m_compact(compact)
    , m_panelIndex(panelIndex)
{
    setObjectName(compact ? QStringLiteral("compactRemoteCard") : QStringLiteral("remoteCard"));
    const auto texts = localizationProvider().value();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 0);
    column->setSpacing(4);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    m_icon = new QLabel;
    m_icon->setObjectName(QStringLiteral("cardIcon"));
    m_icon->setAlignment(Qt::AlignCenter);
    header->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    m_name = new QLabel;
    m_name->setObjectName(QStringLiteral("cardName"));
    m_name->setTextFormat(Qt::PlainText);
    m_name->setToolTip(m_remote.remoteName);
    DelayedToolTip::install(m_name);
    titles->addWidget(m_name);
    m_type = new QLabel(m_remote.type);
    m_type->setObjectName(QStringLiteral("cardType"));
    m_type->setTextFormat(Qt::PlainText);
    titles->addWidget(m_type);
    header->addLayout(titles, 1);
    // The header must stay the column's first item: applyMeasures() reaches it by index 0 to set
    // its spacing.
    column->addLayout(header);

    column->addWidget(cardDividerLine());
    m_usage = new RemoteUsageView(compact);
    connect(m_usage, &RemoteUsageView::measureAgainRequested, this, [this] { refreshUsage(true); });
    column->addWidget(m_usage, 1);
    column->addWidget(cardDividerLine());

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    m_open = outlinedButton(texts->open(), "openButton");
    connect(m_open, &QPushButton::clicked, this, &RemotePanel::open);
    if (compact) {
        m_open->setMinimumSize(50, 30);
        buttons->addStretch(1);
        buttons->addWidget(m_open);
        buttons->addStretch(1);
    } else {
        m_edit = outlinedButton(texts->edit(), "editButton");
        m_delete = outlinedButton(texts->deleteLabel(), "deleteButton");
        connect(m_edit, &QPushButton::clicked, this, &RemotePanel::edit);
        connect(m_delete, &QPushButton::clicked, this,
            [this] { fireAndForget(deleteWithConfirmation(), QStringLiteral("deleteRemote")); });
        buttons->addStretch(1);
        buttons->addWidget(m_edit);
        buttons->addStretch(1);
        buttons->addWidget(m_delete);
        // The layout owns the spacer once it is added; the pointer is kept so that fitButtonRow()
        // can narrow it.
        m_buttonGap = new QSpacerItem(kButtonGap, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        buttons->addItem(m_buttonGap);
        buttons->addStretch(1);
        buttons->addWidget(m_open);
        buttons->addStretch(1);
    }
    column->addLayout(buttons);
    m_buttonRow = buttons;
    // The column's bottom margin is 0, so this space is what holds the buttons off the border.
    column->addSpacing(7);

    m_open->setGlyph(QStringLiteral(":/assets/images/remote/open_in_new.svg"), 16);
    connect(&appThemeProvider(), &AppThemeNotifier::changed, this, &RemotePanel::applyTheme);
    applyTheme();
    // This measures the width the widget has before a parent lays it out. m_measuredWidth stays at
    // -1, so the first resize event measures again whatever width it brings.
    applyMeasures();
}

// Defined here because the header only declares OutlinedButton, and the conversion to QPushButton
// needs the whole class. Null on the compact card, as is deleteButton().
QPushButton *RemotePanel::editButton() const
{
    return m_edit;
}

QPushButton *RemotePanel::deleteButton() const
{
    return m_delete;
}

QPushButton *RemotePanel::openButton() const
{
    return m_open;
}

void RemotePanel::applyTheme()
{
    // Palettes, not style sheets: a style sheet per widget costs a style of its own, which a
    // grid of a hundred cards feels.
    const AppColorScheme &colors = appThemeProvider().value().colors();
    // Grey that reads on the manager's panel and on an explorer pane alike.
    QPalette grey = m_type->palette();
    grey.setColor(QPalette::WindowText, legibleOn(colors.panel, legibleOn(colors.background, QColor(Qt::gray))));
    m_type->setPalette(grey);
    for (QFrame *line : findChildren<QFrame *>(QStringLiteral("cardDivider"))) {
        QPalette palette = line->palette();
        // A theme may have no valid divider colour; grey stands in, as it does for the border in
        // paintEvent().
        palette.setColor(QPalette::WindowText, colors.divider.isValid() ? colors.divider : QColor(Qt::gray));
        line->setPalette(palette);
    }
    // The border's colour is read from the theme while painting and not from a palette, so the
    // repaint is asked for here.
    update();
}

void RemotePanel::fitButtonRow()
{
    // The labels at the base size with 8 pixels beside each and 20 before Open, as the card is
    // drawn; where the row is too narrow for them (German or French on a card of 250), the
    // padding goes down to 4 first, then the gap, then the labels a pixel at a time, to three
    // below the base size.
    QList<OutlinedButton *> buttons;
    // The compact card has only Open, so the null buttons are left out of the sum.
    for (OutlinedButton *button : { m_edit, m_delete, m_open })
        if (button)
            buttons.append(button);
    const QMargins margins = layout()->contentsMargins();
    // A card of 250 with margins of 8 on both sides leaves 234 for the row.
    const int room = width() - margins.left() - margins.right();
    // A trial with a lasting effect: it sets the padding, label size and gap on the real widgets,
    // because their size hints depend on them, and then compares the sum with the room. Whatever
    // was tried last is what the row keeps, so the trials must run from the roomiest to the
    // tightest and stop at the first that fits.
    const auto fits = [&](int padding, int gap, int size) {
        int needed = gap + std::max(0, m_buttonRow->spacing()) * int(buttons.size() - 1);
        for (OutlinedButton *button : buttons) {
            button->setHorizontalPadding(padding);
            button->setLabelPixelSize(size);
            needed += button->sizeHint().width();
        }
        if (m_buttonGap)
            m_buttonGap->changeSize(gap, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        return needed <= room;
    };
    const int base = m_measures.baseSize;
    const int gap = m_buttonGap ? kButtonGap : 0;
    // The second trial runs only when the first fails, and the loop only when both do. With a base
    // of 14 the loop tries 14, 13, 12 and 11 without the gap; 11 then stands even if the row is
    // still too wide.
    if (!fits(8, gap, base) && !fits(4, gap, base)) {
        int size = base;
        while (!fits(4, 0, size) && size > base - 3)
            --size;
    }
    // changeSize() on a spacer already in a layout takes effect only once the layout is
    // invalidated.
    m_buttonRow->invalidate();
}

// Works in two parts: fonts, icon and usage view follow the step of the measures, while the button
// row and the cut of the name follow the exact width and are redone on each call. The second part
// relies on the base size and the bold font set by the first, so the order matters.
void RemotePanel::applyMeasures()
{
    const int w = width();
    const RemoteCardMeasures next = RemoteCardMeasures::forWidth(w);
    // A width of 200 or more gives the same values as a default RemoteCardMeasures, so on a wide
    // card the comparison alone would find no change the first time and leave the fonts and icon
    // unset. The flag forces that first run.
    const bool changed = !m_measuresApplied || next != m_measures;
    m_measures = next;
    m_measuresApplied = true;
    if (changed) {
        // Fonts, icon and style sheets change only at the steps of the measures table, so a
        // card dragged wider costs a text cut and nothing more.
        const double c = m_measures.scale;
        // Below a width of 160 the compact icon is 24 * 0.8 = 19.2, rounded to 19.
        const int iconSize = m_compact ? qRound(24 * c) : kNormalIcon;
        m_icon->setFixedSize(iconSize, iconSize);
        if (const std::optional<QImage> image = m_remote.getIconImage(iconSize))
            m_icon->setPixmap(QPixmap::fromImage(*image));
        else
            m_icon->clear();
        if (QLayout *header = layout()->itemAt(0)->layout())
            header->setSpacing(6 + m_measures.spacing);
        QFont nameFont = m_name->font();
        nameFont.setBold(true);
        // At a width of 150 the base is 11 and the scale 0.8, so the name gets 13 * 0.8 = 10.4,
        // rounded to 10, and the type 8.8, rounded to 9. Qt refuses a pixel size of 0 or less,
        // hence the floor of 1.
        nameFont.setPixelSize(std::max(1, qRound(m_measures.nameSize())));
        m_name->setFont(nameFont);
        QFont typeFont = m_type->font();
        typeFont.setPixelSize(std::max(1, qRound(m_measures.textSize())));
        m_type->setFont(typeFont);
        m_usage->setMeasures(m_measures);
    }
    fitButtonRow();
    // Cut at two thirds of the card, the whole name in the tooltip.
    const int nameWidth = std::max(10, int(w * 0.66));
    // Always cut from the full name in m_remote, not from the label's text, so a card that grows
    // shows more of it again. At a width of 310 the limit is 204 pixels.
    m_name->setText(QFontMetrics(m_name->font()).elidedText(m_remote.remoteName, Qt::ElideRight, nameWidth));
    m_name->setMaximumWidth(nameWidth);
}

void RemotePanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The measures depend on the width alone, so a change of height costs nothing here.
    if (width() != m_measuredWidth) {
        m_measuredWidth = width();
        applyMeasures();
    }
}

void RemotePanel::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // A window coming back from the task bar is no new showing of the card.
    if (!event->spontaneous())
        refreshUsage();
}

void RemotePanel::paintEvent(QPaintEvent *)
{
    const AppColorScheme &colors = appThemeProvider().value().colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A bordered box on whatever it stands on: the manager's panel or the explorer pane.
    painter.setPen(QPen(colors.divider.isValid() ? colors.divider : QColor(Qt::gray), 1));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel inwards puts the 1 pixel pen on whole pixels; along the bare edge its outer
    // half would be clipped and the rest blurred.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

void RemotePanel::refreshUsage(bool again)
{
    fireAndForget(requestUsage(again), QStringLiteral("fetchRemoteAbout"));
}

// Each call takes the next ticket and shows the waiting ring at once. If a call with ticket 1 is
// still waiting when another takes ticket 2, the answer to the first finds 2 in the card and is
// dropped, in whichever order the two arrive.
QCoro::Task<> RemotePanel::requestUsage(bool again)
{
    const quint64 ticket = ++m_usageTicket;
    m_usage->setPending();
    QPointer<RemotePanel> self(this);
    const StorageUsage usage = co_await fetchRemoteListProvider().fetchRemoteAbout(m_remote.remoteName, again);
    // The pointer is tested first, as the current ticket lives in the card itself.
    if (!self || ticket != self->m_usageTicket)
        co_return;
    self->m_usage->setUsage(usage);
}

// The name and pane are copied before the overlay is told to finish, so the last call needs
// nothing from the card. The walk up the parents stops at the nearest overlay; with none above it,
// the card just opens the remote.
void RemotePanel::open()
{
    const QString name = m_remote.remoteName;
    const int pane = m_panelIndex;
    if (!m_compact) {
        // The manager goes first; the card goes with it, after this returns.
        for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
            if (auto *overlay = qobject_cast<DialogOverlay *>(w)) {
                overlay->finish(false);
                break;
            }
        }
    }
    viewOpeners::openRemoteInPane(pane, name);
}

void RemotePanel::edit()
{
    QPointer<RemotePanel> self(this);
    // Copied so that the callback can still run after the card is gone, when only the usage
    // refresh is left out.
    const ChangeCallback changed = m_changed;
    NewRemoteDialog::show(
        this,
        [self, changed] {
            // The remote may point elsewhere now, or hold the password that failed.
            if (self)
                self->refreshUsage(true);
            // Runs after the refresh, because the callback may redraw the grid and remove this
            // card.
            if (changed)
                changed();
        },
        localizationProvider().value()->editRemote(), m_remote.remoteName);
}

// Waits for the mount list before it opens the dialog, so that the message can carry its warnings
// from the start. The result is also false when the card went away during that wait or no overlay
// opened.
QCoro::Task<bool> RemotePanel::showDeleteConfirmation()
{
    QPointer<RemotePanel> self(this);
    const QString name = m_remote.remoteName;
    const QList<MountPoint> mounts = co_await API::fetchMountList();
    if (!self)
        co_return false;
    const auto texts = localizationProvider().value();
    // What goes on using the remote is worth a second thought before it is gone.
    QString message = texts->sureToDelete(name);
    // The colon closes the name: for a remote called work, the prefix work: matches work:docs but
    // not work2:docs.
    const QString fsPrefix = name + QLatin1Char(':');
    if (std::any_of(mounts.cbegin(), mounts.cend(), [&](const MountPoint &m) { return m.fs.startsWith(fsPrefix); }))
        message += QStringLiteral("\n\n") + texts->remoteIsMounted();
    if (isOpenInAPane(name))
        message += QStringLiteral("\n\n") + texts->remoteIsOpenInPane();
    ConfirmDeleteOptions options;
    options.names = { "confirmTitle", "confirmMessage", "cancelButton", "deleteButton" };
    options.redDeleteButton = true;
    options.maximumWidth = 480;
    QPointer<DialogOverlay> overlay = openConfirmDelete(this, message, {}, options);
    if (!overlay)
        co_return false;
    // An invalid QVariant converts to false, so an overlay that ends without a value counts as a
    // refusal.
    const QVariant result = co_await DialogOverlay::result(overlay);
    co_return result.toBool();
}

// The name and callback are copied before the first wait, as the card may be gone after either of
// the two. Once the user has confirmed, the deletion goes ahead without the card.
QCoro::Task<> RemotePanel::deleteWithConfirmation()
{
    QPointer<RemotePanel> self(this);
    const QString name = m_remote.remoteName;
    const ChangeCallback changed = m_changed;
    const bool confirmed = co_await showDeleteConfirmation();
    if (!confirmed)
        co_return;
    const RemoteChange deleted = co_await NewRemoteController::instance().deleteRemote(name);
    if (deleted) {
        if (changed)
            changed();
        co_return;
    }
    const auto texts = localizationProvider().value();
    // Reached only when the deletion failed, in which case the callback does not run. The card may
    // have gone meanwhile, and then null is passed as the widget.
    showSnackBar(texts->error(), texts->failedToDeleteRemote(), self ? self.data() : nullptr);
}
