#pragma once

#include <QProxyStyle>

// The application's look: Qt's Fusion style, with the outlines of check boxes, radio buttons,
// text fields, push buttons, drop-downs and spin boxes drawn in the palette's Mid colour, and
// scroll bars with a flat track and a handle in that colour.
// Fusion shades them from the window colour, which leaves them all but invisible on a dark
// background (and faint on a light one); Mid is chosen to stand out from both grounds.
class AppStyle : public QProxyStyle
{
    Q_OBJECT
public:
    AppStyle();

    void drawPrimitive(
        PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
        const QWidget *widget) const override;

private:
    void drawCheckBox(const QStyleOption *option, QPainter *painter) const;
    void drawRadioButton(const QStyleOption *option, QPainter *painter) const;
    void drawScrollBarTrack(const QStyleOptionComplex *option, QPainter *painter, const QWidget *widget) const;
};
