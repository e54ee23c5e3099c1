/*
 * Puts a content widget into a scroll area and paints the rounded box behind it. The width is
 * fixed, the preferred height follows the content, and a theme change causes a repaint that reads
 * the colours anew.
 */
#include "view/about/about_box_frame.h"

#include "view/app_theme.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

AboutBoxFrame::AboutBoxFrame(int width, QWidget *content, QWidget *parent)
    : QFrame(parent)
    , m_width(width)
    , m_content(content)
{
    setObjectName(QStringLiteral("AboutBoxFrame"));
    auto *scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both must stay unfilled for the painted surface to show through. This comes after
    // setWidget(), which turns the content's background filling on.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(this);
    // Leaves the painted border uncovered; sizeHint() counts the same pixels, so a box 450 wide
    // measures its content at 448.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(scroll);
    setFixedWidth(width);
    connect(&appThemeProvider(), &AppThemeNotifier::changed, this, qOverload<>(&QWidget::update));
}

QSize AboutBoxFrame::sizeHint() const
{
    // As tall as the content at the box's width; the overlay keeps it inside the window.
    const int inner = m_width - 2;
    const int height
        = m_content->hasHeightForWidth() ? m_content->heightForWidth(inner) : m_content->sizeHint().height();
    return { m_width, height + 2 };
}

void AboutBoxFrame::paintEvent(QPaintEvent *)
{
    const AppColorScheme &colors = appThemeProvider().value().colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colors.surface);
    painter.setPen(QPen(colors.secondary, 1));
    // The half-pixel inset centres the 1-pixel pen on whole pixels, which keeps the straight edges
    // sharp.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}
