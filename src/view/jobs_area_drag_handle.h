#pragma once

#include <QWidget>

// The thin strip between the panes and the jobs area. Dragging it reports each vertical
// movement, positive downwards; the page decides what the jobs area makes of it.
class JobsAreaDragHandle : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 10;

    explicit JobsAreaDragHandle(QWidget *parent = nullptr);

Q_SIGNALS:
    void dragged(double dy);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_dragging = false;
    double m_lastY = 0;
};
