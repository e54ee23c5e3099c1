/*
 * Provides a themed push button, an icon button that swaps to a labelled one under the pointer,
 * and a painted tab header for the menu strip. Each takes its action as a std::function at
 * construction and runs it on a click or a left-button release. The first two rebuild their style
 * sheets whenever the theme notifier reports a change, while the painted header reads the colours
 * afresh at each paint and needs only a repaint.
 */
#include "view/components/custom_buttons.h"

#include "view/app_theme.h"
#include "view/components/shown_text.h"

#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QStackedLayout>
#include <QStyle>
#include <QToolButton>

namespace {

// The alpha comes first in this form, so opaque red is #ffff0000, and translucent theme colours
// keep their transparency in a style sheet.
QString css(const QColor &color)
{
    return color.name(QColor::HexArgb);
}

} // namespace

CustomFilledButton::CustomFilledButton(
    std::function<void()> onPressed, std::optional<QString> style, const QString &child, QWidget *parent)
    : QPushButton(asWritten(child), parent)
    , m_style(std::move(style))
{
    setObjectName(QStringLiteral("CustomFilledButton"));
    setCursor(Qt::PointingHandCursor);
    // Tested before the move below, which leaves onPressed without a usable action.
    setEnabled(bool(onPressed));
    if (onPressed)
        connect(this, &QPushButton::clicked, this, [onPressed = std::move(onPressed)] { onPressed(); });
    applyTheme();
    connect(&appThemeProvider(), &AppThemeNotifier::changed, this, &CustomFilledButton::applyTheme);
}

void CustomFilledButton::applyTheme()
{
    // A caller's style replaces the themed look as a whole, so a theme change sets the same sheet
    // again and setMuted shows only if that sheet has a rule for it.
    if (m_style) {
        setStyleSheet(*m_style);
        return;
    }
    // Where rules of equal weight match, the later one wins: hover, focus and press override the
    // muted text colour, and the disabled rule, standing last, overrides the text and border
    // colours of those before it.
    const AppColorScheme &c = appThemeProvider().value().colors();
    // The outline stands out from the dialog around the button; each text reads on its fill.
    setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                       " border-radius: 8px; padding: 6px 16px; }"
                       "QPushButton[muted=\"true\"] { color: %6; }"
                       "QPushButton:hover, QPushButton:focus, QPushButton:pressed {"
                       " background: %4; border-color: %7; color: %5; }"
                       "QPushButton:disabled { color: %6; border-color: %6; }")
            .arg(css(c.panel), css(readableTextOn(c.panel, c.onSurface)), css(legibleOn(c.surface, c.outline)),
                css(c.primary), css(readableTextOn(c.primary, c.surface)), css(legibleOn(c.panel, c.mutedText)),
                css(legibleOn(c.surface, c.primary))));
}

// An unchanged state returns early, which spares the style work below. The property is what the
// muted selector matches, while m_muted answers isMuted().
void CustomFilledButton::setMuted(bool muted)
{
    if (muted == m_muted)
        return;
    m_muted = muted;
    setProperty("muted", muted);
    // A property read by the style sheet takes effect only once the style looks again.
    style()->unpolish(this);
    style()->polish(this);
    update();
}

// The stack shows the first widget added, so the icon button is the resting state. Both buttons
// are created without a parent and are adopted when the stack adds them.
CustomIconTextButton::CustomIconTextButton(
    const QIcon &icon, const QString &label, std::function<void()> onPressed, QWidget *parent)
    : QWidget(parent)
    , m_iconButton(new QToolButton)
    , m_labelButton(new QPushButton(asWritten(label)))
    , m_stack(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("CustomIconTextButton"));
    setFixedHeight(kHeight);
    m_iconButton->setIcon(icon);
    m_iconButton->setAutoRaise(true);
    m_iconButton->setFixedHeight(kHeight);
    m_labelButton->setFixedHeight(kHeight - 4);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_iconButton);
    m_stack->addWidget(m_labelButton);
    // Each button gets its own copy of this closure. The test makes a missing action a click
    // without effect, where CustomFilledButton disables itself instead.
    auto run = [onPressed = std::move(onPressed)] {
        if (onPressed)
            onPressed();
    };
    connect(m_iconButton, &QToolButton::clicked, this, run);
    connect(m_labelButton, &QPushButton::clicked, this, run);
    applyTheme();
    connect(&appThemeProvider(), &AppThemeNotifier::changed, this, &CustomIconTextButton::applyTheme);
}

void CustomIconTextButton::applyTheme()
{
    const AppColorScheme &c = appThemeProvider().value().colors();
    m_labelButton->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1;"
                                                " border: 1px solid %2; border-radius: 6px; padding: 2px 10px; }")
                                     .arg(css(legibleOn(c.surface, c.primary)), css(legibleOn(c.surface, c.primary))));
}

void CustomIconTextButton::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    QWidget::enterEvent(event);
}

void CustomIconTextButton::leaveEvent(QEvent *event)
{
    setHovered(false);
    QWidget::leaveEvent(event);
}

// Swaps the visible button and fades the new one in from transparent. A repeated state returns
// early, so it does not restart the fade.
void CustomIconTextButton::setHovered(bool hovered)
{
    if (hovered == m_isHovered)
        return;
    m_isHovered = hovered;
    QWidget *shown = hovered ? static_cast<QWidget *>(m_labelButton) : m_iconButton;
    m_stack->setCurrentWidget(shown);
    auto *effect = new QGraphicsOpacityEffect(shown);
    // A widget holds one effect at a time: setting this one deletes an effect left from an
    // unfinished fade, and the old animation goes with it as its child.
    shown->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", effect);
    fade->setDuration(kFadeMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // The effect goes once the fade is over: an opacity effect costs a pixmap per paint.
    connect(fade, &QPropertyAnimation::finished, shown, [shown] { shown->setGraphicsEffect(nullptr); });
    fade->start();
}

// The label, width and selection are fixed here and have no setters, so a changed selection needs
// a new item. The width is cut to whole pixels, 72.9 giving 72, and a negative one counts as zero.
CustomMenuItem::CustomMenuItem(
    const QString &label, bool isSelected, std::function<void()> onTap, double width, QWidget *parent)
    : QWidget(parent)
    , m_label(label)
    , m_isSelected(isSelected)
    , m_onTap(std::move(onTap))
    , m_width(int(width))
{
    setObjectName(QStringLiteral("CustomMenuItem"));
    // The label is painted; screen readers (and tests) read it here.
    setAccessibleName(label);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFixedWidth(std::max(0, m_width));
    connect(&appThemeProvider(), &AppThemeNotifier::changed, this, qOverload<>(&QWidget::update));
}

QSize CustomMenuItem::sizeHint() const
{
    QFont bold = font();
    bold.setBold(true);
    return {std::max(0, m_width), QFontMetrics(bold).height() + 12};
}

QColor CustomMenuItem::backgroundColor() const
{
    const AppColorScheme &c = appThemeProvider().value().colors();
    if (m_isSelected)
        return c.surface;
    if (m_isHovered) {
        QColor tint = c.surface;
        tint.setAlphaF(0.2);
        return tint;
    }
    return c.primary;
}

QColor CustomMenuItem::labelColor() const
{
    const AppColorScheme &c = appThemeProvider().value().colors();
    // Readable on what it is drawn on: the surface when selected, the primary colour otherwise.
    return m_isSelected ? legibleOn(c.surface, c.primary) : c.textOnPrimary;
}

void CustomMenuItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The hover tint has an alpha of 0.2, so the primary colour is laid under it first; otherwise
    // whatever lies behind the item would show through.
    if (!m_isSelected && m_isHovered)
        painter.fillRect(rect(), appThemeProvider().value().colors().primary);
    painter.fillRect(rect(), backgroundColor());
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(labelColor());
    // Leaves 4 pixels free on each side, so an item 100 wide elides its label to 92.
    const QRect box = rect().adjusted(4, 0, -4, 0);
    painter.drawText(box, Qt::AlignCenter, QFontMetrics(bold).elidedText(m_label, Qt::ElideRight, box.width()));
}

void CustomMenuItem::enterEvent(QEnterEvent *event)
{
    m_isHovered = true;
    update();
    QWidget::enterEvent(event);
}

void CustomMenuItem::leaveEvent(QEvent *event)
{
    m_isHovered = false;
    update();
    QWidget::leaveEvent(event);
}

// A release after dragging off the item is not a tap. The action is called last, so nothing here
// touches the item after it.
void CustomMenuItem::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}
