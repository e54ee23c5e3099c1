#pragma once

#include <QIcon>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <optional>

class QGraphicsOpacityEffect;
class QStackedLayout;
class QToolButton;

// The common filled push button of dialogs. Without an action it is disabled.
class CustomFilledButton : public QPushButton {
    Q_OBJECT
public:
    // `style` is a style sheet in place of the default look (outlined, rounded, the panel fill,
    // on-surface text that turns surface on the primary-coloured hover).
    CustomFilledButton(
        std::function<void()> onPressed, std::optional<QString> style, const QString &child, QWidget *parent = nullptr);

    // A muted button keeps taking presses but draws its label in the muted text colour: its
    // action does nothing in the present state (no job selected, say).
    void setMuted(bool muted);
    bool isMuted() const { return m_muted; }

private:
    void applyTheme();

    std::optional<QString> m_style;
    bool m_muted = false;
};

// An icon button that turns into a small labelled button while the pointer rests on it.
class CustomIconTextButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 32;
    static constexpr int kFadeMs = 200;

    CustomIconTextButton(
        const QIcon &icon, const QString &label, std::function<void()> onPressed, QWidget *parent = nullptr);

    bool isHovered() const { return m_isHovered; }
    QToolButton *iconButton() const { return m_iconButton; }
    QPushButton *labelButton() const { return m_labelButton; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setHovered(bool hovered);
    void applyTheme();

    bool m_isHovered = false;
    QToolButton *m_iconButton;
    QPushButton *m_labelButton;
    QStackedLayout *m_stack;
};

// One tab header of the ribbon menu strip: the label centred in bold, cut with an ellipsis.
class CustomMenuItem : public QWidget {
    Q_OBJECT
public:
    CustomMenuItem(
        const QString &label, bool isSelected, std::function<void()> onTap, double width, QWidget *parent = nullptr);

    bool isSelected() const { return m_isSelected; }
    bool isHovered() const { return m_isHovered; }
    // Surface when selected; a faint surface tint while hovered; primary otherwise.
    QColor backgroundColor() const;
    // Primary when selected, on-primary otherwise.
    QColor labelColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_label;
    bool m_isSelected;
    std::function<void()> m_onTap;
    int m_width;
    bool m_isHovered = false;
};
