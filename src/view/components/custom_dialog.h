#pragma once

#include <QFrame>
#include <QList>

#include <optional>

class QVBoxLayout;
class QHBoxLayout;

// The common modal dialog frame: a rounded card on the surface colour with a border in the
// primary colour, the title in large type (on-secondary), the content (on-surface) and the
// action row at the end. Open it with DialogOverlay::open.
class CustomDialog : public QFrame {
    Q_OBJECT
public:
    // `verticalPadding` replaces the usual space above and below the content.
    CustomDialog(QWidget *title, QWidget *content, const QList<QWidget *> &actions,
        std::optional<double> verticalPadding = std::nullopt, QWidget *parent = nullptr);

    QWidget *title() const { return m_title; }
    QWidget *content() const { return m_content; }
    QList<QWidget *> actions() const { return m_actions; }

protected:
    // The standard dialogs share the card but not the border, and draw their text in
    // on-secondary.
    struct Look {
        bool border = true;
        bool contentOnSecondary = false;
    };
    CustomDialog(QWidget *title, QWidget *content, const QList<QWidget *> &actions,
        std::optional<double> verticalPadding, Look look, QWidget *parent);

    void paintEvent(QPaintEvent *event) override;

private:
    void applyTheme();

    QWidget *m_title;
    QWidget *m_content;
    QList<QWidget *> m_actions;
    Look m_look;
};

// The card of the standard dialogs (alerts, notices, confirmations, the log viewer): the same
// frame without the border, title and text in the on-secondary colour.
class StandardDialog : public CustomDialog {
    Q_OBJECT
public:
    StandardDialog(QWidget *title, QWidget *content, const QList<QWidget *> &actions, QWidget *parent = nullptr)
        : CustomDialog(
            title, content, actions, std::nullopt, Look {.border = false, .contentOnSecondary = true}, parent)
    {
    }
};

// The rounded body panel inside a dialog, filled with the theme's panel colour (on-primary in
// the light theme); what it holds is drawn in colours that read on that fill.
class CustomContainerInDlg : public QFrame {
    Q_OBJECT
public:
    // An absent width or height leaves that side to the content.
    CustomContainerInDlg(std::optional<double> width, std::optional<double> height, QMargins padding, QWidget *child,
        QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTheme();

    QWidget *m_child;
};
