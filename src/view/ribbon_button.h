#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QToolButton;

// A label laid out on at most two lines within its width, centred, the second line cut with
// an ellipsis when the text needs more.
class RibbonButtonLabel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxLines = 2;

    explicit RibbonButtonLabel(const QString &text, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    // The lines as drawn at the current width.
    QStringList lines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

// One button of the ribbon: a square outlined icon button over its label. The glyph is one
// of the project's SVG glyphs, drawn in the theme's text colour.
class RibbonButton : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 92;
    static constexpr int kIconButtonSize = 40;
    static constexpr int kGlyphSize = 24;

    RibbonButton(const QString &glyph, const QString &label, std::function<void()> onPressed,
        bool shouldRotateIcon = false, QWidget *parent = nullptr);

    void setGlyph(const QString &glyph, bool shouldRotateIcon);
    QString glyph() const { return m_glyph; }
    bool isIconRotated() const { return m_rotated; }
    QString label() const;
    QToolButton *iconButton() const { return m_iconButton; }
    RibbonButtonLabel *labelWidget() const { return m_label; }

private:
    void applyTheme();

    QString m_glyph;
    bool m_rotated;
    QToolButton *m_iconButton;
    RibbonButtonLabel *m_label;
};
