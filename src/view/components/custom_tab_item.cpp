/*
 * Paints one tab header and reports taps on it and on its optional close button. Index, selected
 * index and width are fixed at construction, and paintEvent derives the corners and the separator
 * from them through shapeFor. Two layers are drawn, a primary one behind and the tab's own fill in
 * front, followed by icon, label and separator. The fill and text colours follow isSelected, which
 * is passed separately and not checked against the indexes, so the caller must keep them in
 * agreement.
 */
#include "view/components/custom_tab_item.h"

#include "view/app_theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolButton>

namespace
{

constexpr int kTabItemHeight = 34;
constexpr qreal kTabItemRadius = 8;
constexpr int kTabItemIconSize = 16;
constexpr int kCloseSize = 18;

// Walks clockwise from just below the top-left corner. Qt counts arc angles counter-clockwise from
// three o'clock, hence the negative sweeps, and each arc is a quarter of a circle in a box of side
// d, 16 here. In a box of 100 by 34 the right side ends at (100, 34) when square; when rounded it
// stops at (100, 26) and curves to (92, 34).
QPainterPath roundedBox(const QRectF &r, bool bottomLeft, bool bottomRight)
{
    QPainterPath path;
    const qreal d = 2 * kTabItemRadius;
    path.moveTo(r.left(), r.top() + kTabItemRadius);
    path.arcTo(QRectF(r.left(), r.top(), d, d), 180, -90);
    path.lineTo(r.right() - kTabItemRadius, r.top());
    path.arcTo(QRectF(r.right() - d, r.top(), d, d), 90, -90);
    if (bottomRight) {
        path.lineTo(r.right(), r.bottom() - kTabItemRadius);
        path.arcTo(QRectF(r.right() - d, r.bottom() - d, d, d), 0, -90);
    } else {
        path.lineTo(r.right(), r.bottom());
    }
    if (bottomLeft) {
        path.lineTo(r.left() + kTabItemRadius, r.bottom());
        path.arcTo(QRectF(r.left(), r.bottom() - d, d, d), 270, -90);
    } else {
        path.lineTo(r.left(), r.bottom());
    }
    path.closeSubpath();
    return path;
}

} // namespace

// With tab 2 selected, tab 1 gets a rounded bottom right and tab 3 a rounded bottom left.
// Separators stand at the left edge of tabs 1 and 4 onwards; tab 0 has nothing to its left, and
// both edges of the selected tab stay free of a line.
CustomTabItem::Shape CustomTabItem::shapeFor(std::int64_t index, std::int64_t selectedIndex)
{
    return {
        .bottomLeftRounded = index == selectedIndex + 1,
        .bottomRightRounded = index == selectedIndex - 1,
        .separator = index != 0 && index != selectedIndex && index != selectedIndex + 1,
    };
}

CustomTabItem::CustomTabItem(const QString &label, std::int64_t index, std::int64_t selectedIndex, bool isSelected,
    bool closable, std::function<void()> onTap, std::function<void()> onClose, double width, const QIcon &icon,
    QWidget *parent)
    : QWidget(parent)
    , m_label(label)
    , m_index(index)
    , m_selectedIndex(selectedIndex)
    , m_isSelected(isSelected)
    , m_onTap(std::move(onTap))
    , m_width(width < 0 ? -1 : int(width))
    , m_icon(icon)
{
    setObjectName(QStringLiteral("CustomTabItem"));
    setAccessibleName(label); // painted, so named for screen readers
    if (m_width < 0) {
        // An empty item stops here, without a close button or a theme connection, so closeButton()
        // returns null for it. The painting and mouse handlers test m_width for the same reason.
        setFixedSize(0, 0);
        return;
    }
    setFixedSize(m_width, kTabItemHeight);
    if (closable) {
        m_closeButton = new QToolButton(this);
        m_closeButton->setAutoRaise(true);
        m_closeButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
        m_closeButton->setIconSize(QSize(10, 10));
        m_closeButton->setFixedSize(kCloseSize, kCloseSize);
        // Placed by hand, 6 pixels from the right edge and centred in height: in a tab 120 wide it
        // stands at (96, 8).
        m_closeButton->move(m_width - kCloseSize - 6, (kTabItemHeight - kCloseSize) / 2);
        connect(m_closeButton, &QToolButton::clicked, this, [onClose = std::move(onClose)] {
            if (onClose)
                onClose();
        });
    }
    connect(&appThemeProvider(), &AppThemeNotifier::changed, this, qOverload<>(&QWidget::update));
}

QSize CustomTabItem::sizeHint() const
{
    return m_width < 0 ? QSize(0, 0) : QSize(m_width, kTabItemHeight);
}

void CustomTabItem::paintEvent(QPaintEvent *)
{
    if (m_width < 0)
        return;
    const AppColorScheme &c = appThemeProvider().value().colors();
    const Shape s = shape();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF box(rect());
    painter.setBrush(c.primary);
    // This layer shows only where the front shape rounds off a bottom corner, since the top
    // corners of both are the same.
    painter.drawPath(roundedBox(box, false, false));
    painter.setBrush(m_isSelected ? c.primary : c.secondary);
    painter.drawPath(roundedBox(box, s.bottomLeftRounded, s.bottomRightRounded));

    int left = 10;
    if (!m_icon.isNull()) {
        m_icon.paint(
            &painter, QRect(left, (kTabItemHeight - kTabItemIconSize) / 2, kTabItemIconSize, kTabItemIconSize));
        left += kTabItemIconSize + 6;
    }
    // The label ends 4 pixels before the close button, or 10 before the edge without one. In a
    // closable tab 120 wide with an icon it runs from 32 to 92, so it is elided to 60 pixels. The
    // clamp below keeps a very narrow tab from getting a negative text width.
    const int right = m_closeButton ? m_closeButton->x() - 4 : m_width - 10;
    const QRect textBox(left, 0, std::max(0, right - left), kTabItemHeight);
    painter.setPen(m_isSelected ? c.textOnPrimary : c.textOnSecondary);
    painter.drawText(
        textBox, Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(m_label, Qt::ElideRight, textBox.width()));

    if (s.separator) {
        // Without antialiasing the 1-pixel line stays sharp instead of spreading over two columns.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(c.surface, 1));
        painter.drawLine(QPoint(0, 8), QPoint(0, kTabItemHeight - 8));
    }
}

// Only a left-button release inside the tab counts, so dragging off it before letting go cancels
// the tap.
void CustomTabItem::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_width >= 0 && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}
