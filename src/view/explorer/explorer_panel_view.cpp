/*
 * Builds an explorer pane from its tab state: a strip of tab headers with a "+" button above a
 * stack that shows the selected tab's content, or an empty page when there are no tabs. The state
 * object owns the truth: clicks, menu choices and folder reports go to it, and its tabsChanged
 * signal leads back to a rebuild of contents and headers. Contents are kept by tab key and reused,
 * while headers are thrown away and made anew each time. Panes also enter themselves in a static
 * table of three slots, through which other code finds them by index.
 */
#include "view/explorer/explorer_panel_view.h"

#include "controller/fetch_remote_list.h"
#include "controller/settings_controller.h"
#include "l10n/localization_notifier.h"
#include "util/fire_and_forget.h"
#include "view/components/custom_tab_item.h"
#include "view/components/delayed_tool_tip.h"
#include "view/components/shown_text.h"
#include "view/explorer/explorer_list_view.h"
#include "view/explorer/explorer_view.h"
#include "view/remote/compact_remote_cards.h"
#include "view/view_openers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QSvgRenderer>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

#include <l10n/app_localizations.h>

namespace
{

constexpr int kBarHeight = 32;
// The value of the wizard entry of the "+" menu. A remote of that exact name therefore
// opens the wizard too.
const QString kNewRemoteValue = QStringLiteral("New Remote");

// The slots are guarded pointers, so a pane that is destroyed leaves null behind without having to
// remove itself.
std::array<QPointer<ExplorerPanelView>, 3> &shownPanels()
{
    static std::array<QPointer<ExplorerPanelView>, 3> panels;
    return panels;
}

// A remote without an image of its own gets the style's question mark icon, so the result does not
// depend on every remote having one.
QIcon panelRemoteIcon(const RemoteItem &remote, int size, const QStyle *style)
{
    if (const std::optional<QImage> image = remote.getIconImage(size))
        return QIcon(QPixmap::fromImage(*image));
    return style->standardIcon(QStyle::SP_MessageBoxQuestion);
}

} // namespace

// The key is copied from the tab and never changes, while the index passed along is only the tab's
// position at this moment; setTabIndex corrects it later.
ExplorerTabViewContent::ExplorerTabViewContent(
    ExplorerPanelViewState *pane, const ExplorerTab &tab, int tabIndex, QWidget *parent)
    : QWidget(parent)
    , m_pane(pane)
    , m_key(tab.key)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_view = new ExplorerView(
        settingsControllerProvider().state()->explorerViewLayout, tab.roots, pane->panelIndex(), tabIndex,
        [this](FileItemPtr folder) { handleSelectedItemChanged(std::move(folder)); }, [this] { onCloseTap(); }, this);
    column->addWidget(m_view);
    // The table asks by its tab index, which moves when a tab to its left closes; the key
    // does not.
    QPointer<ExplorerPanelViewState> state(pane);
    // The check captures the key and a guarded state pointer instead of this object, and ignores
    // both index arguments. It answers false once the state is gone or has no tabs.
    const quint64 key = m_key;
    m_view->listView()->setTabSelectedCheck([state, key](int, int) {
        return state && !state->tabs().isEmpty() && state->tabs().value(state->selectedIndex()).key == key;
    });
}

// Called by syncContents for each tab that survives a change, so the view's index follows the
// tab's new position.
void ExplorerTabViewContent::setTabIndex(int tabIndex)
{
    m_view->setTabIndex(tabIndex);
}

// The report carries the key, so it reaches the right tab even if positions have shifted since the
// view was made. Without a living pane state it is dropped.
void ExplorerTabViewContent::handleSelectedItemChanged(FileItemPtr folder)
{
    if (m_pane)
        m_pane->handleSelectedItemChanged(m_key, std::move(folder));
}

// Removing the tab can make the pane discard this very object while the call is still running,
// which is why syncContents deletes contents with deleteLater.
void ExplorerTabViewContent::onCloseTap()
{
    if (m_pane)
        m_pane->removeTabByKey(m_key);
}

AddYourStorageCard::AddYourStorageCard(QWidget *parent)
    : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    auto *column = new QVBoxLayout(this);
    column->addStretch(1);
    auto *image = new QLabel(this);
    image->setAlignment(Qt::AlignCenter);
    QSvgRenderer picture(QStringLiteral(":/assets/images/add_your_storage.svg"));
    const qreal ratio = devicePixelRatioF();
    // The picture is drawn in device pixels and tagged with the ratio afterwards: at a ratio of 2
    // the pixmap is 320 by 240 pixels but still takes 160 by 120 in the layout.
    QPixmap pixmap(QSize(160, 120) * ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    picture.render(&painter);
    // Painting has to end before the pixmap is modified and handed to the label.
    painter.end();
    pixmap.setDevicePixelRatio(ratio);
    image->setPixmap(pixmap);
    column->addWidget(image);
    column->addSpacing(20);
    auto *label = new QLabel(QStringLiteral("Add your Storage"), this);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setBold(true);
    font.setPixelSize(20);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(label);
    column->addStretch(1);
}

void AddYourStorageCard::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    update();
}

void AddYourStorageCard::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}

// A parent paints before its children, so the faint highlight (alpha 24 of 255) lies under the
// picture and the text.
void AddYourStorageCard::paintEvent(QPaintEvent *)
{
    if (!m_hovered)
        return;
    QPainter painter(this);
    QColor tint = palette().color(QPalette::Highlight);
    tint.setAlpha(24);
    painter.fillRect(rect(), tint);
}

void AddYourStorageCard::mouseReleaseEvent(QMouseEvent *event)
{
    // The pane follows the remote list, which the wizard reloads after a save.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        viewOpeners::showNewRemoteDialog(this, localizationProvider().value()->newRemote());
}

ExplorerPanelView::ExplorerPanelView(bool isFirstPanel, int panelIndex, QWidget *parent)
    : QWidget(parent)
    , m_isFirstPanel(isFirstPanel)
    , m_panelIndex(panelIndex)
    , m_state(new ExplorerPanelViewState(isFirstPanel, panelIndex, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_barScroll = new QScrollArea(this);
    m_barScroll->setFixedHeight(kBarHeight);
    m_barScroll->setFrameShape(QFrame::NoFrame);
    m_barScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_barScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_barScroll->setWidgetResizable(true);
    // Made without a parent because setWidget hands it to the scroll area; the empty page passes
    // to the stack in the same way.
    m_bar = new QWidget;
    auto *barRow = new QHBoxLayout(m_bar);
    barRow->setContentsMargins(0, 0, 0, 0);
    barRow->setSpacing(0);
    m_plusButton = new QToolButton(m_bar);
    m_plusButton->setText(QStringLiteral("+"));
    m_plusButton->setFixedSize(kBarHeight, kBarHeight);
    m_plusButton->setIconSize(QSize(15, 15));
    m_plusButton->setAutoRaise(true);
    m_plusButton->setToolTip(QStringLiteral("Add remote"));
    connect(m_plusButton, &QToolButton::clicked, this, &ExplorerPanelView::onPlusPressed);
    barRow->addWidget(m_plusButton);
    // The stretch keeps the button at the left. Headers are later inserted in front of it, giving
    // the order tabs, "+", free space.
    barRow->addStretch(1);
    m_barScroll->setWidget(m_bar);
    column->addWidget(m_barScroll);

    m_stack = new QStackedWidget(this);
    m_emptyPane = new QWidget;
    new QVBoxLayout(m_emptyPane);
    m_stack->addWidget(m_emptyPane);
    column->addWidget(m_stack, 1);

    connect(m_state, &ExplorerPanelViewState::tabsChanged, this, &ExplorerPanelView::rebuild);
    connect(&fetchRemoteListProvider(), &FetchRemoteList::changed, this, &ExplorerPanelView::rebuildEmptyPane);
    connect(&localizationProvider(), &LocalizationNotifier::changed, this, &ExplorerPanelView::rebuildTabBar);
    rebuildEmptyPane();
    rebuild();

    // An index outside 0 to 2 gives a working pane that explorerPanel cannot find. A later pane
    // with the same index takes over the slot.
    if (panelIndex >= 0 && panelIndex < 3)
        shownPanels()[size_t(panelIndex)] = this;
    // Comes last, so the signal connections, the widgets and the slot are in place for whatever
    // tab changes starting the state brings.
    m_state->start();
}

ExplorerPanelView::~ExplorerPanelView() = default;

void ExplorerPanelView::resetTabs()
{
    m_state->resetTabs();
}

void ExplorerPanelView::reloadTabs()
{
    for (ExplorerTabViewContent *content : std::as_const(m_contents))
        if (content && content->view())
            content->view()->reload();
}

void ExplorerPanelView::selectJobTab(const QString &remote)
{
    m_state->selectJobTab(remote);
}

void ExplorerPanelView::openFolderInSelectedTab(const QString &remote, const QString &folder)
{
    const int position = m_state->selectedIndex();
    ExplorerTabViewContent *content = tabContent(position);
    if (!content || !content->view())
        return;
    // A non-null content proves that the position is within the tab list, so at() can be used here
    // without another check.
    const QList<RemoteItem> &roots = m_state->tabs().at(position).roots;
    const bool shows = std::any_of(
        roots.begin(), roots.end(), [&remote](const RemoteItem &root) { return root.remoteName == remote; });
    if (!shows)
        return;
    // The entry's name is the last path segment: "photos/trips/may" gives "may", and a path
    // without a slash is its own name.
    const QString name = folder.section(QLatin1Char('/'), -1);
    content->view()->onFolderSelectedByListView(
        FileItem::create(std::nullopt, true, QString(), QString(), name, folder, -1, remote));
}

void ExplorerPanelView::addTab(const QString &remoteName)
{
    m_state->addTab(remoteName);
}

// Goes from position to key to content, since the contents are not stored in tab order.
ExplorerTabViewContent *ExplorerPanelView::tabContent(int position) const
{
    if (position < 0 || position >= m_state->tabs().size())
        return nullptr;
    return m_contents.value(m_state->tabs().at(position).key);
}

QList<QWidget *> ExplorerPanelView::tabHeaders() const
{
    return m_headers;
}

AddYourStorageCard *ExplorerPanelView::addYourStorageCard() const
{
    // isHidden reads the choice made by rebuildEmptyPane. isVisible would also be false whenever
    // the pane or its empty page is not on screen.
    return m_addYourStorage && !m_addYourStorage->isHidden() ? m_addYourStorage : nullptr;
}

CompactRemoteCards *ExplorerPanelView::remoteCards() const
{
    return m_remoteCards && !m_remoteCards->isHidden() ? m_remoteCards : nullptr;
}

void ExplorerPanelView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Header width depends on the pane's width, so each resize makes the headers again.
    rebuildTabBar();
}

void ExplorerPanelView::rebuild()
{
    syncContents();
    rebuildTabBar();
}

// Matches the contents to the tab list by key. With keys 4, 5, 6 and tab 5 closed, 4 keeps index
// 0, 6 moves to index 1, and the content of 5 is removed. Surviving contents are not recreated,
// which preserves their folders and listings.
void ExplorerPanelView::syncContents()
{
    const QList<ExplorerTab> &tabs = m_state->tabs();
    QSet<quint64> live;
    for (int i = 0; i < tabs.size(); ++i) {
        const ExplorerTab &tab = tabs.at(i);
        live.insert(tab.key);
        ExplorerTabViewContent *content = m_contents.value(tab.key);
        if (!content) {
            content = new ExplorerTabViewContent(m_state, tab, i);
            m_contents.insert(tab.key, content);
            m_stack->addWidget(content);
        } else {
            content->setTabIndex(i);
        }
    }
    for (auto it = m_contents.begin(); it != m_contents.end();) {
        if (live.contains(it.key())) {
            ++it;
            continue;
        }
        // removeWidget takes the page out of the stack at once, while the object itself lives
        // until control returns to the event loop. erase yields the next valid iterator.
        m_stack->removeWidget(it.value());
        it.value()->deleteLater();
        it = m_contents.erase(it);
    }
    if (tabs.isEmpty())
        m_stack->setCurrentWidget(m_emptyPane);
    else
        m_stack->setCurrentWidget(m_contents.value(tabs.at(m_state->selectedIndex()).key));
}

void ExplorerPanelView::rebuildTabBar()
{
    auto *barRow = static_cast<QHBoxLayout *>(m_bar->layout());
    for (QWidget *header : std::as_const(m_headers)) {
        barRow->removeWidget(header);
        // The rebuild may have been started by a callback of one of these headers, so deletion
        // waits until that call has returned.
        header->deleteLater();
    }
    m_headers.clear();
    const QString localDisk = localizationProvider().value()->localDisk();
    // Set before the tabs are read, so a change of language reaches the state before the labels
    // are taken for the headers.
    m_state->setLocalDiskLabel(localDisk);
    const QList<ExplorerTab> &tabs = m_state->tabs();
    const int width = explorerTabHeaderWidth(int(tabs.size()), this->width());
    const int selected = m_state->selectedIndex();
    for (int i = 0; i < tabs.size(); ++i) {
        const ExplorerTab &tab = tabs.at(i);
        const quint64 key = tab.key;
        // Both callbacks look up the index at the time of the click, because the position may no
        // longer be i by then.
        QPointer<ExplorerPanelViewState> state(m_state);
        auto *header = new CustomTabItem(
            tab.tabLabel, i, selected, i == selected, !tab.isLocal(),
            [state, key] {
                if (state)
                    state->selectTab(state->indexOfKey(key));
            },
            [state, key] {
                if (state)
                    state->removeTabByIndex(state->indexOfKey(key));
            },
            width, panelRemoteIcon(tab.roots.first(), 24, style()), m_bar);
        header->setToolTip(tab.tabLabel);
        DelayedToolTip::install(header);
        barRow->insertWidget(i, header);
        m_headers.append(header);
    }
}

// Runs once from the constructor, which creates both widgets, and then on each change of the
// remote list, when it only switches between them. Exactly one of the two is left unhidden.
void ExplorerPanelView::rebuildEmptyPane()
{
    // Both stay while the pane lives: the cards keep their usage across reloads of the list
    // and resizes, and each asks again only when it is shown again.
    if (!m_remoteCards) {
        auto *column = static_cast<QVBoxLayout *>(m_emptyPane->layout());
        column->setContentsMargins(0, 0, 0, 0);
        m_addYourStorage = new AddYourStorageCard(m_emptyPane);
        m_remoteCards = new CompactRemoteCards(m_panelIndex, m_emptyPane);
        column->addWidget(m_addYourStorage);
        column->addWidget(m_remoteCards);
    }
    const bool noRemotes = fetchRemoteListProvider().remoteItems().isEmpty();
    m_addYourStorage->setVisible(noRemotes);
    m_remoteCards->setVisible(!noRemotes);
}

void ExplorerPanelView::onPlusPressed()
{
    const QList<RemoteItem> remotes = fetchRemoteListProvider().remoteItems();
    if (remotes.isEmpty()) {
        openNewRemoteWizard();
        return;
    }
    // The menu shows the list of this moment; the reload is for the next opening.
    fireAndForget(fetchRemoteListProvider().fetchAllRemoteDetails(), QStringLiteral("fetchAllRemoteDetails"));
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("addRemoteMenu"));
    // popup returns at once, so the menu lives on the heap and deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; padding-left: 8px; padding-right: 16px; }"));
    m_lastMenuEntries.clear();
    for (const RemoteItem &remote : remotes) {
        QAction *action = menu->addAction(panelRemoteIcon(remote, 25, style()), remote.remoteName);
        // The selection handler reads this data and not the visible text, which for the wizard
        // entry varies with the language.
        action->setData(remote.remoteName);
        m_lastMenuEntries.append(remote.remoteName);
    }
    menu->addSeparator();
    QAction *wizard = menu->addAction(asWritten(localizationProvider().value()->newRemote()));
    wizard->setData(kNewRemoteValue);
    m_lastMenuEntries.append(kNewRemoteValue);
    connect(menu, &QMenu::triggered, this, [this](QAction *action) { handleMenuSelection(action->data().toString()); });
    // Opens at the button's lower left corner, converted to screen coordinates.
    menu->popup(m_plusButton->mapToGlobal(QPoint(0, m_plusButton->height())));
}

void ExplorerPanelView::handleMenuSelection(const QString &value)
{
    if (value == kNewRemoteValue) {
        openNewRemoteWizard();
        return;
    }
    m_state->addTab(value);
}

void ExplorerPanelView::openNewRemoteWizard()
{
    viewOpeners::showNewRemoteDialog(this, localizationProvider().value()->newRemote());
}

// The range is tested before the cast, since a negative index would turn into a huge unsigned one.
// The guarded pointer returned becomes null if the pane is destroyed while a caller holds it.
QPointer<ExplorerPanelView> explorerPanel(int panelIndex)
{
    if (panelIndex < 0 || panelIndex >= 3)
        return {};
    return shownPanels()[size_t(panelIndex)];
}
