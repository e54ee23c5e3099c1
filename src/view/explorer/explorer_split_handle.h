#pragma once

#include <QPointF>
#include <QWidget>

// The drag handle between the folder tree and the file table.
class ExplorerSplitHandle : public QWidget
{
    Q_OBJECT
public:
    explicit ExplorerSplitHandle(QWidget *parent = nullptr);
    void setOrientation(Qt::Orientation orientation);

Q_SIGNALS:
    // Pixels moved along the split since the last update.
    void dragged(double delta);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    Qt::Orientation m_orientation = Qt::Horizontal;
    QPointF m_last;
};
