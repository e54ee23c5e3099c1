/*
 * Stands in for the system's window frame: the buttons and mouse handlers act on the top-level
 * window that holds the bar. applyTheme() sets all icons and colours, and it runs at construction,
 * on a theme change, on each show and when the window's state changes. A drag goes from press
 * through move to release, sharing the pressed and manual flags and the two points stored at the
 * press.
 */
#include "view/title_bar.h"

#include "l10n/localization_notifier.h"
#include "view/app_theme.h"
#include "view/tinted_icon.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QWindow>

// windowButton() runs here in the initialiser list, so it must not rely on members that are set
// later. m_home stays null outside the main window, and its users check for that.
TitleBar::TitleBar(bool isMainWindow, QWidget *parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    , m_title(new QLabel(QStringLiteral("Tarnwick"), this))
    , m_minimize(windowButton("minimizeButton"))
    , m_maximize(windowButton("maximizeButton"))
    , m_close(windowButton("closeButton"))
{
    setObjectName(QStringLiteral("TitleBar"));
    setFixedHeight(kHeight);
    m_icon->setPixmap(QIcon(QStringLiteral(":/assets/images/app_icon.svg")).pixmap(20, 20));
    QFont titleFont = m_title->font();
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_icon);
    layout->addSpacing(8);
    layout->addWidget(m_title);
    if (isMainWindow) {
        m_home = new QLabel(this);
        m_home->setObjectName(QStringLiteral("mainWindowMark"));
        layout->addSpacing(10);
        layout->addWidget(m_home);
    }
    layout->addStretch(1);
    layout->addWidget(m_minimize);
    layout->addWidget(m_maximize);
    layout->addWidget(m_close);

    connect(m_minimize, &QToolButton::clicked, this, [this] { window()->showMinimized(); });
    connect(m_maximize, &QToolButton::clicked, this, &TitleBar::toggleMaximized);
    connect(m_close, &QToolButton::clicked, this, [this] { window()->close(); });
    connect(&appThemeProvider(), &AppThemeNotifier::changed, this, &TitleBar::applyTheme);
    connect(&localizationProvider(), &LocalizationNotifier::changed, this, &TitleBar::retitle);
    applyTheme();
    retitle();
}

QToolButton *TitleBar::windowButton(const char *name)
{
    auto *button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(46, kHeight);
    button->setIconSize(QSize(16, 16));
    // Keeps the keyboard focus where it was in the window when a button is clicked.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Leaves the icon alone: the state change comes back through eventFilter(), which also covers
// changes made by the system.
void TitleBar::toggleMaximized()
{
    QWidget *top = window();
    if (top->isMaximized())
        top->showNormal();
    else
        top->showMaximized();
}

void TitleBar::retitle()
{
    if (m_home)
        m_home->setToolTip(localizationProvider().value()->mainWindow());
}

void TitleBar::applyTheme()
{
    const AppColorScheme &c = appThemeProvider().value().colors();
    const QColor ink = c.textOnPrimary;
    const QSize glyph(16, 16);
    // Before the bar is placed in its final window, window() may be the bar itself or another
    // parent, so the answer counts only from showEvent() on.
    const bool maximized = window() && window()->isMaximized();
    m_minimize->setIcon(tintedSvgIcon(QStringLiteral(":/assets/images/window/minimize.svg"), ink, glyph));
    m_maximize->setIcon(tintedSvgIcon(maximized ? QStringLiteral(":/assets/images/window/restore.svg")
                                                : QStringLiteral(":/assets/images/window/maximize.svg"),
        ink, glyph));
    m_close->setIcon(tintedSvgIcon(QStringLiteral(":/assets/images/window/close.svg"), ink, glyph));
    QColor hover = ink;
    // The hover colour is the ink at a fifth of full opacity, written with alpha first: white ink
    // gives #33ffffff.
    hover.setAlphaF(0.2);
    const QString common = QStringLiteral("QToolButton { border: none; background: transparent; }"
                                          "QToolButton:hover { background: %1; }")
                               .arg(hover.name(QColor::HexArgb));
    m_minimize->setStyleSheet(common);
    m_maximize->setStyleSheet(common);
    m_close->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"
                                          "QToolButton:hover { background: #E81123; }"));
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, ink);
    m_title->setPalette(palette);
    if (m_home)
        m_home->setPixmap(
            tintedSvgPixmap(QStringLiteral(":/assets/images/home.svg"), ink, QSize(18, 18), devicePixelRatioF()));
    update();
}

void TitleBar::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), appThemeProvider().value().colors().primary);
}

// The bar may be built before it has its final window, so the filter is installed on show. If the
// bar has moved to another window, the filter moves with it; the QPointer is null when the old
// window is already gone.
void TitleBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The maximise glyph follows the window's state, whoever changes it.
    if (window() != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
    applyTheme();
}

bool TitleBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::WindowStateChange)
        applyTheme();
    // The filter only watches; the base call lets the event go on to the window.
    return QWidget::eventFilter(watched, event);
}

void TitleBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_manualDrag = false;
    m_pressPosition = event->globalPosition().toPoint();
    // Distance from the frame's corner to the cursor. With the cursor at (500, 310) and the frame
    // at (400, 300) it is (100, 10), so a manual drag to (520, 330) puts the window at (420, 320).
    m_dragOffset = m_pressPosition - window()->frameGeometry().topLeft();
}

// Works in stages over successive events. Below the drag distance nothing happens; the first event
// past it asks the window manager to take over; if that is refused, the manual flag makes the
// following events move the window. A maximised window does not get the flag, so the fallback
// leaves it in place.
void TitleBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton))
        return;
    // Screen coordinates are needed because the window moves under the cursor, which would shift
    // local positions.
    const QPoint global = event->globalPosition().toPoint();
    if (m_manualDrag) {
        window()->move(global - m_dragOffset);
        return;
    }
    // The move starts past the drag distance, so a double click still reaches us.
    if ((global - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    QWindow *handle = window()->windowHandle();
    if (handle && handle->startSystemMove()) {
        // The window manager now has the drag and the release may not arrive here, so the press
        // ends at this point.
        m_pressed = false;
        return;
    }
    // No window manager move on this platform: move the window ourselves.
    if (!window()->isMaximized())
        m_manualDrag = true;
}

void TitleBar::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressed = false;
    m_manualDrag = false;
    QWidget::mouseReleaseEvent(event);
}

void TitleBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        toggleMaximized();
    // The button is still down after a double click; clearing the flag keeps a small movement from
    // dragging the window just resized.
    m_pressed = false;
}
