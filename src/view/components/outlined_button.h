#pragma once

#include <QIcon>
#include <QPushButton>

// A push button drawn as an outline in the theme's primary colour (made to read on the palette's
// window colour, the ground it stands on), with an optional icon in front of its label. Painted
// by hand rather than through a style sheet: a card grid holds a hundred of them, and a style
// sheet per button costs a style of its own each.
class OutlinedButton : public QPushButton
{
    Q_OBJECT
public:
    explicit OutlinedButton(const QString &text, QWidget *parent = nullptr);

    // The label's size in pixels.
    void setLabelPixelSize(int size);
    // The room beside the label, 8 pixels on each side unless set.
    void setHorizontalPadding(int padding);
    // An icon resource (black line art) tinted to the outline's colour.
    void setGlyph(const QString &resource, int size);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_glyph;
    int m_glyphSize = 0;
    int m_paddingX;
    bool m_hovered = false;
};
