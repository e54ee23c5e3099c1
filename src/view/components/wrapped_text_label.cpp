#include "view/components/wrapped_text_label.h"

#include <QEvent>

WrappedTextLabel::WrappedTextLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

void WrappedTextLabel::setText(const QString &text)
{
    forget();
    QLabel::setText(text);
}

int WrappedTextLabel::heightForWidth(int width) const
{
    const auto it = m_heights.constFind(width);
    if (it != m_heights.constEnd())
        return *it;
    const int height = QLabel::heightForWidth(width);
    m_heights.insert(width, height);
    return height;
}

// Qt's label looks for a pleasing width by laying the text out at several (its minimum at
// one word per line): the layout that holds this label gives it its width and asks for the
// height, so one width of about forty characters stands for the hint.
QSize WrappedTextLabel::sizeHint() const
{
    if (!m_sizeHint) {
        const QFontMetrics metrics(font());
        const QMargins margins = contentsMargins();
        const int width = std::min(metrics.averageCharWidth() * 40, metrics.horizontalAdvance(text())) + margins.left()
            + margins.right();
        m_sizeHint = QSize(width, heightForWidth(width));
    }
    return *m_sizeHint;
}

QSize WrappedTextLabel::minimumSizeHint() const
{
    if (!m_minimumSizeHint) {
        const QFontMetrics metrics(font());
        const QMargins margins = contentsMargins();
        m_minimumSizeHint = QSize(std::min(metrics.averageCharWidth() * 8, metrics.horizontalAdvance(text()))
                + margins.left() + margins.right(),
            metrics.height() + margins.top() + margins.bottom());
    }
    return *m_minimumSizeHint;
}

void WrappedTextLabel::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ContentsRectChange: forget(); break;
    default: break;
    }
    QLabel::changeEvent(event);
}

void WrappedTextLabel::forget()
{
    m_heights.clear();
    m_sizeHint.reset();
    m_minimumSizeHint.reset();
}
