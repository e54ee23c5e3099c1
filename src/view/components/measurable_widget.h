#pragma once

#include <QSize>
#include <QWidget>

#include <functional>
#include <optional>

// Reports the laid-out size of its child whenever that size changes, each time once the
// current round of events is over, and reports when it leaves the widget tree. The folder
// tree keeps its measured row sizes by node with it.
class MeasurableWidget : public QWidget
{
    Q_OBJECT
public:
    // `onChange` is kept for the widget's life; `onUnmount` may be replaced until removal.
    MeasurableWidget(std::function<void(QSize)> onChange, std::function<void()> onUnmount, QWidget *child,
        QWidget *parent = nullptr);
    ~MeasurableWidget() override;

    void setOnUnmount(std::function<void()> onUnmount) { m_onUnmount = std::move(onUnmount); }
    QWidget *child() const { return m_child; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void measured(QSize size);
    void unmount();

    const std::function<void(QSize)> m_onChange;
    std::function<void()> m_onUnmount;
    QWidget *m_child;
    std::optional<QSize> m_oldSize;
    bool m_unmounted = false;
};
