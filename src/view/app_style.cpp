/*
 * Lets Fusion paint most controls and corrects the parts that come out too weak. Check boxes and
 * radio buttons are painted here entirely, while text fields, push buttons and spin boxes get an
 * outline laid over Fusion's result. Scroll bars are painted by Fusion too, then their groove is
 * covered and the handle redrawn. Colours are read from the option's palette at each call, so no
 * state is kept here.
 */
#include "view/app_style.h"

#include "model/theme_color_scheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

namespace
{

// Focus counts only on an enabled control; Highlight then goes through legibleOn against Base, as
// a theme colour may lie close to that ground. Otherwise the Active or Disabled group is named
// outright, so an enabled control in an inactive window keeps the same outline.
QColor outlineColor(const QStyleOption *option)
{
    const bool enabled = option->state & QStyle::State_Enabled;
    const QPalette &palette = option->palette;
    if (enabled && (option->state & QStyle::State_HasFocus))
        return legibleOn(palette.color(QPalette::Base), palette.color(QPalette::Highlight));
    return palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Mid);
}

// The outline Fusion gives a text field, a button or a spin box: one pixel, corners of 2.
void strokeOutline(QPainter *painter, const QRectF &rect, const QColor &color)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(color, 1));
    painter->setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the half-pixel inset keeps the line on whole pixels: a rect
    // from 0 to 20 gives a path from 0.5 to 19.5, inked from 0 to 1 and 19 to 20. Without it the
    // line would blur across two pixels.
    painter->drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 2.0, 2.0);
    painter->restore();
}

} // namespace

AppStyle::AppStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

void AppStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    switch (element) {
    case PE_IndicatorCheckBox: drawCheckBox(option, painter); return;
    case PE_IndicatorRadioButton: drawRadioButton(option, painter); return;
    case PE_FrameLineEdit:
        // Fusion goes first, or its own frame would cover the outline.
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        strokeOutline(painter, option->rect, outlineColor(option));
        return;
    case PE_PanelButtonCommand:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        // Fusion keeps one pixel at the top for the button's shadow.
        strokeOutline(painter, QRectF(option->rect.adjusted(0, 1, -1, 0)), outlineColor(option));
        return;
    default: QProxyStyle::drawPrimitive(element, option, painter, widget); return;
    }
}

void AppStyle::drawComplexControl(
    ComplexControl control, const QStyleOptionComplex *option, QPainter *painter, const QWidget *widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (control == CC_ScrollBar) {
        drawScrollBarTrack(option, painter, widget);
        return;
    }
    if (control == CC_SpinBox) {
        // The cast gives null for an option of another type; a frameless spin box gets no outline.
        const auto *spin = qstyleoption_cast<const QStyleOptionSpinBox *>(option);
        if (spin && spin->frame)
            strokeOutline(painter, option->rect, outlineColor(option));
    }
}

void AppStyle::drawCheckBox(const QStyleOption *option, QPainter *painter) const
{
    const QPalette &palette = option->palette;
    const bool enabled = option->state & State_Enabled;
    const QPalette::ColorGroup group = enabled ? QPalette::Active : QPalette::Disabled;
    const bool on = option->state & State_On;
    const bool partly = option->state & State_NoChange;
    const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // A disabled box keeps the Base ground even when ticked; the mark alone then shows its state.
    const QColor fill
        = (on || partly) && enabled ? palette.color(QPalette::Highlight) : palette.color(group, QPalette::Base);
    painter->setBrush(fill);
    painter->setPen(QPen(outlineColor(option), 1));
    painter->drawRoundedRect(box, 2.0, 2.0);
    const QColor mark = enabled ? readableTextOn(fill, palette.color(QPalette::HighlightedText))
                                : palette.color(QPalette::Disabled, QPalette::Text);
    const qreal w = box.width();
    const qreal h = box.height();
    // Tested before State_On, so the dash wins if both are set.
    if (partly) {
        // The stroke grows with the box but stays at least 1.5 wide: a 17-pixel rect gives w = 16
        // and a stroke of 2, a 13-pixel one w = 12 and 1.5.
        painter->setPen(QPen(mark, std::max(1.5, w / 8), Qt::SolidLine, Qt::RoundCap));
        painter->drawLine(
            QPointF(box.left() + w * 0.25, box.center().y()), QPointF(box.right() - w * 0.25, box.center().y()));
    } else if (on) {
        QPainterPath tick;
        tick.moveTo(box.left() + w * 0.22, box.top() + h * 0.52);
        tick.lineTo(box.left() + w * 0.42, box.top() + h * 0.72);
        tick.lineTo(box.left() + w * 0.78, box.top() + h * 0.30);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(mark, std::max(1.5, w / 8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->drawPath(tick);
    }
    painter->restore();
}

void AppStyle::drawRadioButton(const QStyleOption *option, QPainter *painter) const
{
    const QPalette &palette = option->palette;
    const bool enabled = option->state & State_Enabled;
    const QPalette::ColorGroup group = enabled ? QPalette::Active : QPalette::Disabled;
    const QRectF circle = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(palette.color(group, QPalette::Base));
    painter->setPen(QPen(outlineColor(option), 1));
    painter->drawEllipse(circle);
    if (option->state & State_On) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(enabled ? legibleOn(palette.color(QPalette::Base), palette.color(QPalette::Highlight))
                                  : palette.color(QPalette::Disabled, QPalette::Text));
        // A 17-pixel rect gives a circle 16 wide, an inset of 4.48 and so a dot 7.04 across.
        const qreal inset = circle.width() * 0.28;
        painter->drawEllipse(circle.adjusted(inset, inset, -inset, -inset));
    }
    painter->restore();
}

void AppStyle::drawScrollBarTrack(const QStyleOptionComplex *option, QPainter *painter, const QWidget *widget) const
{
    // Fusion shades the groove and the handle a step apart from the window colour, which shows
    // the handle hardly at all, on a dark ground least. The track is drawn again flat in the
    // ground, the handle solid in the outline colour.
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (!bar)
        return;
    // Asked through proxy(), so that a style wrapped around this one can still move the parts.
    const QRect groove = proxy()->subControlRect(CC_ScrollBar, bar, SC_ScrollBarGroove, widget);
    const QRect slider = proxy()->subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
    if (!groove.isValid())
        return;
    const QPalette &palette = option->palette;
    const bool enabled = option->state & State_Enabled;
    const QColor ground = palette.color(QPalette::Window);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // This covers Fusion's handle within the groove as well, so the new one must come after it. A
    // disabled bar, or one with nothing to scroll, keeps the bare track.
    painter->fillRect(groove, ground);
    if (enabled && slider.isValid() && bar->minimum < bar->maximum) {
        // State_Sunken alone does not tell which part is pressed; the active sub-control keeps the
        // handle from lighting up while an arrow is held.
        const bool held = (option->state & State_Sunken) && (option->activeSubControls & SC_ScrollBarSlider);
        const QColor handle = legibleOn(ground, palette.color(held ? QPalette::Highlight : QPalette::Mid));
        const bool vertical = bar->orientation == Qt::Vertical;
        // Two pixels come off each side across the bar and one off each end: a vertical slider of
        // 14 by 40 becomes 10 by 38, with a radius of 5 for fully round ends.
        const QRectF thumb
            = QRectF(slider).adjusted(vertical ? 2 : 1, vertical ? 1 : 2, vertical ? -2 : -1, vertical ? -1 : -2);
        const qreal radius = std::min(thumb.width(), thumb.height()) / 2;
        painter->setPen(Qt::NoPen);
        painter->setBrush(handle);
        painter->drawRoundedRect(thumb, radius, radius);
    }
    painter->restore();
}
