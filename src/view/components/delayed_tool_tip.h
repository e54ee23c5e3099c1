#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>

class QWidget;

// A tooltip that shows only once the pointer has rested on a widget for a full second, in place
// of Qt's own (which comes sooner, after a delay the style chooses). The pointer's every move
// starts the wait again; leaving the widget, pressing a button or hiding it ends the tooltip.
class DelayedToolTip : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDelay { 1000 };

    // The text at a point of the widget (its own coordinates); empty for no tooltip there.
    using TextAt = std::function<QString(QPoint)>;

    // The widget's own toolTip(), shown after the delay. The helper lives as long as the widget.
    static DelayedToolTip *install(QWidget *widget);
    // For a widget whose tooltip depends on the place (the rows of an item view's viewport).
    static DelayedToolTip *install(QWidget *widget, TextAt textAt);

    std::chrono::milliseconds delay() const { return std::chrono::milliseconds(m_timer.interval()); }
    void setDelay(std::chrono::milliseconds delay) { m_timer.setInterval(int(delay.count())); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DelayedToolTip(QWidget *widget, TextAt textAt);
    void rest(QPoint at);
    void end();
    void show();

    QPointer<QWidget> m_widget;
    TextAt m_textAt;
    QTimer m_timer;
    QPoint m_at;
};
