/*
 * Draws a push button by hand: outline, hover or press fill, optional glyph and label. The setters
 * store what sizeHint and paintEvent both read, so the two must count glyph and gap alike, or the
 * content no longer fits the size asked for. Colours are looked up on each paint, which is why a
 * theme change needs no more than a repaint. Tinted glyphs come from a cache that all buttons
 * share.
 */
#include "view/components/outlined_button.h"

#include "view/app_theme.h"
#include "view/tinted_icon.h"

#include <QHash>
#include <QPainter>

namespace
{
constexpr int kPaddingX = 8;
constexpr int kPaddingY = 4;
constexpr int kGlyphGap = 4;

// Tinted glyphs by resource, size and colour: rendering an SVG per button would cost more than
// the button.
QPixmap glyphPixmap(const QString &resource, int size, const QColor &color, qreal ratio)
{
    // Nothing is ever evicted, so the cache grows by one pixmap for each new combination. The
    // pixel ratio is part of the key because a glyph rendered for one screen scale would look
    // blurred or oversharp on another.
    static QHash<QString, QPixmap> cache;
    const QString key = resource + QLatin1Char('|') + QString::number(size) + QLatin1Char('|')
        + QString::number(color.rgba()) + QLatin1Char('|') + QString::number(ratio);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, tintedSvgPixmap(resource, color, QSize(size, size), ratio));
    return *it;
}
} // namespace

OutlinedButton::OutlinedButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
    , m_paddingX(kPaddingX)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    connect(&appThemeProvider(), &AppThemeNotifier::changed, this, qOverload<>(&QWidget::update));
}

void OutlinedButton::setLabelPixelSize(int size)
{
    // A font sized in points reports a pixel size of -1, so the first call gets past the check
    // below. Sizes under 1 become 1, as Qt refuses them.
    QFont f = font();
    if (f.pixelSize() == size)
        return;
    f.setPixelSize(std::max(1, size));
    setFont(f);
    updateGeometry();
}

void OutlinedButton::setHorizontalPadding(int padding)
{
    if (padding == m_paddingX)
        return;
    m_paddingX = padding;
    updateGeometry();
    update();
}

void OutlinedButton::setGlyph(const QString &resource, int size)
{
    m_glyph = resource;
    m_glyphSize = size;
    updateGeometry();
    update();
}

QSize OutlinedButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // A 60 pixel label with padding 8 and a 16 pixel glyph asks for 60 + 16 + 16 + 4 = 96 pixels.
    int width = metrics.horizontalAdvance(text()) + 2 * m_paddingX;
    if (!m_glyph.isEmpty())
        width += m_glyphSize + kGlyphGap;
    const int height = std::max(metrics.height(), m_glyphSize) + 2 * kPaddingY;
    return QSize(width, height).expandedTo(minimumSize());
}

void OutlinedButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QPushButton::enterEvent(event);
}

void OutlinedButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QPushButton::leaveEvent(event);
}

void OutlinedButton::paintEvent(QPaintEvent *)
{
    // The primary colour, deepened or lightened until it reads on what the button stands on.
    const QColor primary = legibleOn(palette().color(QPalette::Window), appThemeProvider().value().colors().primary);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = Qt::transparent;
    if (isDown() || m_hovered) {
        fill = primary;
        // Out of 255: about 24 % opaque while pressed, 12 % while hovered, so the label stays
        // readable on it.
        fill.setAlpha(isDown() ? 60 : 30);
    }
    painter.setPen(QPen(isEnabled() ? primary : palette().color(QPalette::Disabled, QPalette::WindowText), 1));
    painter.setBrush(fill);
    // The half pixel inset puts the one pixel pen on pixel centres; on the bare rectangle its
    // outer half would be clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);

    const QFontMetrics metrics(font());
    int content = metrics.horizontalAdvance(text());
    if (!m_glyph.isEmpty())
        content += m_glyphSize + kGlyphGap;
    // Glyph and label are centred as one block, so spare width is split evenly whatever the
    // padding.
    int x = (width() - content) / 2;
    if (!m_glyph.isEmpty()) {
        painter.drawPixmap(
            QPoint(x, (height() - m_glyphSize) / 2), glyphPixmap(m_glyph, m_glyphSize, primary, devicePixelRatioF()));
        x += m_glyphSize + kGlyphGap;
    }
    painter.setFont(font());
    painter.setPen(primary);
    painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}
