/*
 * Paints one row of dot, label and byte count, with the count formatted once at construction. The
 * fixed size, the font and the dot all come from the stored measures, so new measures have to go
 * through setMeasures, which resizes and repaints together.
 */
#include "view/remote/usage_figure_line.h"

#include "model/theme_color_scheme.h"
#include "util/file_size_formatter.h"

#include <QPainter>

UsageFigureLine::UsageFigureLine(const QString &label, qint64 bytes, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_label(label)
    , m_sizeText(FileSizeFormatter::readableFileSize(std::int64_t(bytes)))
    , m_color(color)
{
    setObjectName(QStringLiteral("usageFigureLine"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Applies the default measures, so the line has a valid fixed size before a card passes its
    // own.
    setMeasures(m_measures);
}

QFont UsageFigureLine::textFont() const
{
    QFont f = font();
    // Qt refuses a pixel size of zero or less, hence the floor of 1 for tiny measures.
    f.setPixelSize(std::max(1, qRound(m_measures.textSize())));
    return f;
}

void UsageFigureLine::setMeasures(const RemoteCardMeasures &measures)
{
    m_measures = measures;
    setFixedSize(sizeHint());
    update();
}

QSize UsageFigureLine::sizeHint() const
{
    return { qRound(m_measures.figureLineWidth()), QFontMetrics(textFont()).height() + 2 };
}

void UsageFigureLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A baseSize of 12 gives a dot of 10 and text starting at 14; the dot never falls below 2.
    const qreal dot = std::max(2, m_measures.baseSize - 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(QRectF(0, (height() - dot) / 2.0, dot, dot));
    painter.setFont(textFont());
    const QRectF text(dot + 4, 0, width() - dot - 4, height());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, m_label);
    // The byte count in the value's colour, deepened until it reads on the card.
    painter.setPen(legibleOn(palette().color(QPalette::Window), m_color));
    painter.drawText(text, Qt::AlignRight | Qt::AlignVCenter, m_sizeText);
}
