#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QToolButton;

// A label laid out on at most two lines within its width, centred, broken between words only
// (between characters where the script has no spaces), the second line cut with an ellipsis
// when the text needs more.
class RibbonButtonLabel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxLines = 2;

    explicit RibbonButtonLabel(const QString &text, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    // The lines as drawn at the current width.
    QStringList lines() const;
    // The lines `text` takes at `width`, uncut, however many.
    static QStringList wrap(const QString &text, const QFont &font, int width);
    // The width of the widest piece of `text` that no line may break.
    static int longestWordWidth(const QString &text, const QFont &font);
    // The font the labels are drawn in.
    static QFont labelFont(const QFont &base);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

// One button of the ribbon: a square outlined icon button over its label. The glyph is one
// of the project's SVG glyphs, drawn in the theme's text colour. The button is as wide as its
// label's longest word needs (kMinWidth at least), and wider still where that lets the label
// fit on two lines, up to kMaxWidth.
class RibbonButton : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMinWidth = 92;
    static constexpr int kMaxWidth = 168;
    static constexpr int kLabelPadding = 4; // on each side of the label
    static constexpr int kIconButtonSize = 40;
    static constexpr int kGlyphSize = 24;

    RibbonButton(const QString &glyph, const QString &label, std::function<void()> onPressed,
        bool shouldRotateIcon = false, QWidget *parent = nullptr);

    void setGlyph(const QString &glyph, bool shouldRotateIcon);
    QString glyph() const { return m_glyph; }
    bool isIconRotated() const { return m_rotated; }
    QString label() const;
    // The width a button with this label takes.
    static int widthFor(const QString &label, const QFont &font);
    QToolButton *iconButton() const { return m_iconButton; }
    RibbonButtonLabel *labelWidget() const { return m_label; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyTheme();
    void updateWidth();

    QString m_glyph;
    bool m_rotated;
    QToolButton *m_iconButton;
    RibbonButtonLabel *m_label;
};
