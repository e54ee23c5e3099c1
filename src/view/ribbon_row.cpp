/*
 * Lays out a ribbon tab's row from left to right and paints its background and dividing lines.
 * Items appear in the order they are added, so finish comes last, after the buttons and
 * separators. Colours are read from the theme at each paint, which is why a theme change needs
 * only an update.
 */
#include "view/ribbon_row.h"

#include "view/app_theme.h"
#include "view/ribbon_button.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

RibbonSeparator::RibbonSeparator(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(13, 48);
    connect(&appThemeProvider(), &AppThemeNotifier::changed, this, qOverload<>(&QWidget::update));
}

void RibbonSeparator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QPen(appThemeProvider().value().colors().divider, 1));
    // Integer half of 13 is 6, which leaves 6 pixels free on each side of the line.
    const int x = width() / 2;
    painter.drawLine(x, 0, x, height());
}

RibbonGap::RibbonGap(std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
    , m_onTap(std::move(onTap))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void RibbonGap::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged off the gap before release doesn't count, and an empty callback is
    // allowed.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

RibbonRow::RibbonRow(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
{
    setFixedHeight(kHeight);
    // Room below the buttons for the line the row draws.
    m_layout->setContentsMargins(8, 8, 6, 5);
    m_layout->setSpacing(4);
    connect(&appThemeProvider(), &AppThemeNotifier::changed, this, qOverload<>(&QWidget::update));
}

void RibbonRow::addButton(RibbonButton *button)
{
    m_buttons.append(button);
    m_layout->addWidget(button, 0, Qt::AlignTop);
}

void RibbonRow::addSeparator()
{
    m_layout->addWidget(new RibbonSeparator(this), 0, Qt::AlignTop);
}

void RibbonRow::finish(RibbonGap *gap, QWidget *pinButton)
{
    m_gap = gap;
    gap->setParent(this);
    pinButton->setParent(this);
    // The gap is the one item with a stretch, so it takes the spare width and pushes the pin
    // button to the right edge.
    m_layout->addWidget(gap, 1);
    m_layout->addWidget(pinButton, 0, Qt::AlignBottom | Qt::AlignRight);
}

void RibbonRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const AppColorScheme &c = appThemeProvider().value().colors();
    painter.fillRect(rect(), c.surface);
    painter.setPen(QPen(c.divider, 1));
    // The last pixel row, 89 of 90, lies within the bottom margin of 5.
    painter.drawLine(0, height() - 1, width(), height() - 1);
}
