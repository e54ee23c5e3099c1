/*
 * Keeps the ribbon's tab headers, button row and pin in step with three values: the selected tab,
 * the pinned state and the temporary state. selectMenu, toggleMenuVisibility and hideTemporaryMenu
 * change these and end in refresh(), which remakes the headers, builds a row when another tab is
 * selected, redraws the pin and shows or hides the body. Rows are assembled from shared helpers,
 * and their buttons close a temporary row before acting. Changes of language, settings or theme
 * update only the parts that depend on them.
 */
#include "view/main_menu_bar.h"

#include "controller/settings_controller.h"
#include "l10n/localization_notifier.h"
#include "model/app_links.h"
#include "model/preference_keys.h"
#include "model/preferences.h"
#include "util/fire_and_forget.h"
#include "view/app_theme.h"
#include "view/components/address_opener.h"
#include "view/components/custom_buttons.h"
#include "view/ribbon_body.h"
#include "view/ribbon_button.h"
#include "view/ribbon_row.h"
#include "view/tinted_icon.h"
#include "view/view_openers.h"
#include "view/window_lifecycle.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

const QString kGlyphs = QStringLiteral(":/assets/images/ribbon/");

QString menuGlyph(const char *name)
{
    return kGlyphs + QLatin1String(name) + QStringLiteral(".svg");
}

// Used both to measure a title and to draw its header, so the computed width fits the text shown.
QFont headerFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(12);
    font.setWeight(QFont::Bold);
    return font;
}

bool explorerLayoutIsVertical()
{
    return settingsControllerProvider().state()->explorerViewLayout == ExplorerViewLayout::vertical;
}

} // namespace

MainMenuBar::MainMenuBar(
    int viewCount, std::function<void()> onToggleViewCount, std::function<void()> onToggleLayout, QWidget *parent)
    : QWidget(parent)
    , m_viewCount(viewCount)
    , m_onToggleViewCount(std::move(onToggleViewCount))
    , m_onToggleLayout(std::move(onToggleLayout))
    , m_strip(new QWidget(this))
    , m_stripScroll(new QScrollArea(this))
    , m_headerLayout(new QHBoxLayout(m_strip))
    , m_body(new RibbonBody(this))
{
    setObjectName(QStringLiteral("MainMenuBar"));
    m_headerLayout->setContentsMargins(0, 0, 0, 0);
    m_headerLayout->setSpacing(0);
    // Headers are inserted in front of this stretch, which keeps them packed to the left.
    m_headerLayout->addStretch(1);
    m_strip->setAutoFillBackground(true);
    m_stripScroll->setWidget(m_strip);
    m_stripScroll->setWidgetResizable(true);
    m_stripScroll->setFrameShape(QFrame::NoFrame);
    m_stripScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_stripScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_stripScroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_stripScroll->setAutoFillBackground(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_stripScroll);
    layout->addWidget(m_body);

    // The order matters: refresh() makes one header per title and needs the stored pinned state to
    // decide whether to build a row. It runs without animation, so the window does not open with a
    // moving ribbon.
    loadTitles();
    loadMenuVisibility();
    refresh(false);

    connect(&localizationProvider(), &LocalizationNotifier::changed, this, [this] {
        loadTitles();
        // Makes refresh() treat the selected tab's row as not yet built. With no tab selected, the
        // old row stays until the next selection builds a new one.
        m_rowIndex = none; // the labels change
        refresh(false);
    });
    connect(&settingsControllerProvider(), &SettingsController::changed, this, &MainMenuBar::updateDynamicGlyphs);
    // The strip's palette and the tinted pin icon hold colours taken from the previous theme, so
    // both are made again. The row itself is not rebuilt here.
    connect(&appThemeProvider(), &AppThemeNotifier::changed, this, [this] {
        rebuildHeaders();
        updatePinGlyph();
    });
}

double MainMenuBar::calculateTextWidth(const QString &text)
{
    return QFontMetricsF(headerFont()).horizontalAdvance(text);
}

// Counts other than 2 and 3 get the single-pane glyph.
QString MainMenuBar::viewCountGlyph(int viewCount)
{
    switch (viewCount) {
    case 2: return menuGlyph("view_count_2");
    case 3: return menuGlyph("view_count_3");
    default: return menuGlyph("view_count_1");
    }
}

void MainMenuBar::loadTitles()
{
    const auto texts = localizationProvider().value();
    // The order must match MenuIndex, because a header passes its position in this list to
    // selectMenu().
    m_menuTitles = { texts->home(), texts->remote(), texts->settings(), texts->help() };
}

// The store is read synchronously, so the first frame already shows the stored state.
void MainMenuBar::loadMenuVisibility()
{
    m_isMenuVisible = preferences().value(PreferenceKeys::isMenuVisible, true).toBool();
    // The selection defaults to Home; an unpinned ribbon clears it, so it starts with no header
    // marked and no row built.
    if (!m_isMenuVisible)
        m_selectedMenuIndex = none;
}

void MainMenuBar::saveMenuVisibility(bool value)
{
    preferences().setValue(PreferenceKeys::isMenuVisible, value);
    preferences().sync();
}

void MainMenuBar::toggleMenuVisibility()
{
    // Pinning a temporary row keeps its tab selected and only drops the temporary state. Unpinning
    // clears the selection as well, which closes the row.
    m_isTemporaryVisible = false;
    m_isMenuVisible = !m_isMenuVisible;
    if (!m_isMenuVisible)
        m_selectedMenuIndex = none;
    saveMenuVisibility(m_isMenuVisible);
    refresh();
}

void MainMenuBar::selectMenu(int index)
{
    // Unpinned, a click on Remote shows its row, a second click on Remote closes it, and a click
    // on Settings instead switches to that row and leaves it temporary. Pinned, clicking the
    // selected tab again changes nothing, since the first branch needs the temporary state.
    if (m_isTemporaryVisible && index == m_selectedMenuIndex) {
        m_isTemporaryVisible = false;
        m_selectedMenuIndex = none;
    } else {
        if (!m_isMenuVisible)
            m_isTemporaryVisible = true;
        m_selectedMenuIndex = index;
    }
    refresh();
}

void MainMenuBar::hideTemporaryMenu()
{
    // Row buttons and the gap call this without checking the state; a pinned row must stay, so it
    // returns here.
    if (m_isMenuVisible)
        return;
    m_isTemporaryVisible = false;
    m_selectedMenuIndex = none;
    refresh();
}

void MainMenuBar::setViewCount(int viewCount)
{
    if (viewCount == m_viewCount)
        return;
    m_viewCount = viewCount;
    // Only a button already on show needs this; a row built later reads m_viewCount itself.
    updateDynamicGlyphs();
}

void MainMenuBar::refresh(bool animate)
{
    rebuildHeaders();
    // A hidden row keeps its last content while it fades out.
    if (m_selectedMenuIndex != none && m_selectedMenuIndex != m_rowIndex)
        rebuildRow();
    // A rebuilt row brings its own pin with the right glyph, but a toggle that keeps the row
    // changes only the state, so the glyph is set here too.
    updatePinGlyph();
    // Runs last because it needs the row made above. While no row exists the body stays closed,
    // even if the ribbon is pinned.
    m_body->setShown(isBodyShown() && m_row, animate);
}

void MainMenuBar::rebuildHeaders()
{
    QPalette palette = m_strip->palette();
    palette.setColor(QPalette::Window, appThemeProvider().value().colors().primary);
    m_strip->setPalette(palette);
    m_stripScroll->setPalette(palette);
    // A header may be the one whose click got us here: it goes after its event.
    for (CustomMenuItem *header : std::as_const(m_headers)) {
        // Deletion waits for the event loop, so the old headers are hidden at once; otherwise they
        // would stand beside the new ones until then.
        header->hide();
        header->deleteLater();
    }
    m_headers.clear();
    for (int i = 0; i < m_menuTitles.size(); ++i) {
        const QString &title = m_menuTitles[i];
        // The last number is the width: a title measuring 42 passes 72.
        auto *header = new CustomMenuItem(
            title, i == m_selectedMenuIndex, [this, i] { selectMenu(i); }, calculateTextWidth(title) + 30, m_strip);
        header->setFont(headerFont());
        header->setObjectName(QStringLiteral("menuHeader%1").arg(i));
        // Old headers may still be in the layout, but inserting at `i` puts the new ones before
        // them in title order.
        m_headerLayout->insertWidget(i, header);
        m_headers.append(header);
    }
    updateStripHeight();
}

void MainMenuBar::updateStripHeight()
{
    int height = 0;
    for (CustomMenuItem *header : std::as_const(m_headers))
        height = std::max(height, header->sizeHint().height());
    // Headers wider than the window scroll sideways; the bar then needs room below them.
    int headersWidth = 0;
    for (CustomMenuItem *header : std::as_const(m_headers))
        headersWidth += header->width();
    // Four headers of 80 need 320, so a bar 300 wide adds the scroll bar's height and one 400 wide
    // does not.
    const bool scrolls = headersWidth > width();
    m_stripScroll->setFixedHeight(height + (scrolls ? m_stripScroll->horizontalScrollBar()->sizeHint().height() : 0));
}

void MainMenuBar::rebuildRow()
{
    RibbonRow *row = nullptr;
    switch (m_selectedMenuIndex) {
    case home: row = buildHomeMenu(); break;
    case remote: row = buildRemoteMenu(); break;
    case settings: row = buildSettingsMenu(); break;
    case help: row = buildHelpMenu(); break;
    default: return;
    }
    m_row = row;
    // Remembering which tab the row belongs to lets refresh() keep it when the same tab is
    // selected again.
    m_rowIndex = m_selectedMenuIndex;
    m_body->setContent(row);
}

// Returns null when there is no row or the row lacks that button, so callers must check the
// result.
RibbonButton *MainMenuBar::button(const QString &name) const
{
    if (!m_row)
        return nullptr;
    for (RibbonButton *candidate : m_row->buttons())
        if (candidate->objectName() == name)
            return candidate;
    return nullptr;
}

void MainMenuBar::updateDynamicGlyphs()
{
    // The pane-count and layout buttons exist only in the Home and Settings rows; with another row
    // on show both lookups find nothing.
    if (RibbonButton *count = button(QStringLiteral("viewCount")))
        count->setGlyph(viewCountGlyph(m_viewCount), false);
    // Both layouts share one glyph; the flag, true for the vertical layout, is the same one the
    // button received when it was built.
    if (RibbonButton *layout = button(QStringLiteral("layout")))
        layout->setGlyph(menuGlyph("layout"), explorerLayoutIsVertical());
}

RibbonButton *MainMenuBar::buildMenuButton(const char *name, const QString &glyphResource, const QString &label,
    std::function<void()> onPressed, bool shouldRotateIcon)
{
    auto *button = new RibbonButton(
        glyphResource, label,
        [this, onPressed = std::move(onPressed)] {
            // The row is told to close before the action runs, so an action that blocks in a
            // dialog does not hold it open. For a pinned ribbon this call does nothing.
            hideTemporaryMenu();
            onPressed();
        },
        shouldRotateIcon);
    // button() finds the button by this name, so renaming "viewCount" or "layout" would stop their
    // glyph updates.
    button->setObjectName(QLatin1String(name));
    return button;
}

QToolButton *MainMenuBar::buildMenuToggleButton()
{
    auto *pin = new QToolButton;
    pin->setObjectName(QStringLiteral("menuToggleButton"));
    pin->setAutoRaise(true);
    pin->setFixedSize(26, 26);
    pin->setIconSize(QSize(18, 18));
    pin->setCursor(Qt::PointingHandCursor);
    connect(pin, &QToolButton::clicked, this, &MainMenuBar::toggleMenuVisibility);
    // Set before updatePinGlyph(), which returns early without a pin. Each new row replaces the
    // pointer, so later updates reach the newest row's pin.
    m_pinButton = pin;
    updatePinGlyph();
    return pin;
}

void MainMenuBar::updatePinGlyph()
{
    if (!m_pinButton)
        return;
    const QColor color = appThemeProvider().value().colors().onBackground;
    // Pinned: an arrow up that unpins; unpinned: a push-pin turned a quarter turn that pins.
    m_pinButton->setIcon(m_isMenuVisible ? tintedSvgIcon(menuGlyph("unpin"), color, QSize(18, 18))
                                         : tintedSvgIcon(menuGlyph("pin"), color, QSize(18, 18), true));
}

// The four row builders all return through here, which gives each row its own gap and pin.
RibbonRow *MainMenuBar::finishRow(RibbonRow *row)
{
    row->finish(new RibbonGap([this] { hideTemporaryMenu(); }), buildMenuToggleButton());
    return row;
}

void MainMenuBar::addNewRemote(RibbonRow *row)
{
    const auto texts = localizationProvider().value();
    // The label is read when the row is built, the dialog's text when the button is pressed.
    row->addButton(buildMenuButton("newRemote", menuGlyph("new_remote"), texts->newRemoteMenuBar(),
        [this] { viewOpeners::showNewRemoteDialog(this, localizationProvider().value()->newRemote()); }));
}

void MainMenuBar::addOpener(
    RibbonRow *row, const char *name, const char *glyphName, const QString &label, void (*open)(QWidget *))
{
    // The object name and the glyph name are separate because they can differ: "generalSettings"
    // uses the "settings" glyph.
    row->addButton(buildMenuButton(name, menuGlyph(glyphName), label, [this, open] { open(this); }));
}

void MainMenuBar::addRemoteButtons(RibbonRow *row)
{
    const auto texts = localizationProvider().value();
    addNewRemote(row);
    addOpener(row, "remoteManager", "remote_manager", texts->remoteManagerMenuBar(), viewOpeners::showRemoteManager);
    addOpener(row, "mountManager", "mount_manager", texts->mountManagerMenuBar(), viewOpeners::showMountManager);
    row->addSeparator();
    addOpener(row, "jobManager", "job_manager", texts->jobManager(), viewOpeners::showJobManager);
}

void MainMenuBar::addSettingsButtons(RibbonRow *row)
{
    const auto texts = localizationProvider().value();
    addOpener(row, "connectManager", "connect_manager", texts->connectManager(), viewOpeners::showConnectionManager);
    addOpener(row, "generalSettings", "settings", texts->generalSettings(), viewOpeners::showSettingsDialog);
    row->addSeparator();
    addViewCount(row);
    addLayout(row);
}

void MainMenuBar::addViewCount(RibbonRow *row)
{
    row->addButton(
        buildMenuButton("viewCount", viewCountGlyph(m_viewCount), localizationProvider().value()->viewCount(), [this] {
            // Calling an empty std::function throws, so a missing callback makes the press do
            // nothing. The glyph is not changed here; it follows when setViewCount() receives the
            // new number.
            if (m_onToggleViewCount)
                m_onToggleViewCount();
        }));
}

void MainMenuBar::addLayout(RibbonRow *row)
{
    row->addButton(buildMenuButton(
        "layout", menuGlyph("layout"), localizationProvider().value()->layout(),
        [this] {
            // An empty callback is skipped here as well. The glyph turns once the settings
            // controller reports a change, through updateDynamicGlyphs().
            if (m_onToggleLayout)
                m_onToggleLayout();
        },
        explorerLayoutIsVertical()));
}

RibbonRow *MainMenuBar::buildHomeMenu()
{
    auto *row = new RibbonRow;
    row->addButton(buildMenuButton("newWindow", menuGlyph("new_window"), localizationProvider().value()->newWindow(),
        [] { windowLifecycle::createClientWindow(); }));
    addRemoteButtons(row);
    // The two shared groups contain separators but do not end with one, so Home puts its own
    // between them.
    row->addSeparator();
    addSettingsButtons(row);
    return finishRow(row);
}

RibbonRow *MainMenuBar::buildRemoteMenu()
{
    auto *row = new RibbonRow;
    addRemoteButtons(row);
    return finishRow(row);
}

RibbonRow *MainMenuBar::buildSettingsMenu()
{
    auto *row = new RibbonRow;
    addSettingsButtons(row);
    return finishRow(row);
}

RibbonRow *MainMenuBar::buildHelpMenu()
{
    const auto texts = localizationProvider().value();
    auto *row = new RibbonRow;
    // The stored "lastUpdateCheck" belongs to the monthly check; this one leaves it alone.
    row->addButton(buildMenuButton("checkForUpdates", menuGlyph("check_updates"), texts->checkForUpdates(),
        [this] { fireAndForget(checkForUpdatesAndTell(this), QStringLiteral("checkForUpdates")); }));
    row->addButton(buildMenuButton(
        "homepage", menuGlyph("homepage"), texts->homepage(), [this] { openAddress(this, AppLinks::makerWebSite()); }));
    row->addButton(buildMenuButton("feedback", menuGlyph("feedback"), texts->feedback(), [this] {
        // The address is read at the press, not when the row is built.
        const QString address = AppLinks::feedbackMailAddress();
        // Without an address there is nothing to write to; the opener says so.
        openAddress(this, address.isEmpty() ? QString() : QStringLiteral("mailto:") + address);
    }));
    row->addButton(
        buildMenuButton("about", menuGlyph("about"), texts->about(), [this] { viewOpeners::showAboutDialog(this); }));
    return finishRow(row);
}

void MainMenuBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new width can make the headers fit or overflow, which decides whether the strip needs room
    // for the scroll bar.
    updateStripHeight();
}

void MainMenuBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Header widths are measured when the headers are made, from a font based on the
    // application's, so a font change needs new headers.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange)
        rebuildHeaders();
}
