/*
 * A fixed-width strip that paints one vertical line in the theme's divider color and repaints when
 * the theme changes.
 */
#include "view/pane_divider.h"

#include "view/app_theme.h"

#include <QPainter>

PaneDivider::PaneDivider(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PaneDivider"));
    // Seven pixels: three, the line at x = 3, three more.
    setFixedWidth(2 * kGap + 1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    connect(&appThemeProvider(), &AppThemeNotifier::changed, this, qOverload<>(&QWidget::update));
}

void PaneDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QPen(appThemeProvider().value().colors().divider, 1));
    painter.drawLine(kGap, 0, kGap, height());
}
