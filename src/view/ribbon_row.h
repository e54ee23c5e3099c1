#pragma once

#include <QWidget>

#include <functional>

class QHBoxLayout;
class RibbonButton;

// The short vertical line between groups of ribbon buttons.
class RibbonSeparator : public QWidget
{
    Q_OBJECT
public:
    explicit RibbonSeparator(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The empty middle of a button row. A click on it runs `onTap`; it shows no hover.
class RibbonGap : public QWidget
{
    Q_OBJECT
public:
    explicit RibbonGap(std::function<void()> onTap, QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_onTap;
};

// One tab's row of the ribbon, one fixed height: its buttons and separators at the left,
// the empty middle, the pin button at the bottom right, and a thin line below.
class RibbonRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 90;

    explicit RibbonRow(QWidget *parent = nullptr);

    void addButton(RibbonButton *button);
    void addSeparator();
    // Ends the row; the row owns both.
    void finish(RibbonGap *gap, QWidget *pinButton);

    QList<RibbonButton *> buttons() const { return m_buttons; }
    RibbonGap *gap() const { return m_gap; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout *m_layout;
    RibbonGap *m_gap = nullptr;
    QList<RibbonButton *> m_buttons;
};
