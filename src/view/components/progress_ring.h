#pragma once

#include <QWidget>

class QTimer;

// A turning circular progress indicator of a given stroke width; it turns only while shown.
class ProgressRing : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressRing(int strokeWidth, int diameter, QWidget *parent = nullptr);

    QSize sizeHint() const override { return { m_diameter, m_diameter }; }
    // Paints one frame of the ring inside `rect`, turned by `angle` degrees (the tree draws its
    // loading nodes with it).
    static void paintRing(QPainter &painter, const QRectF &rect, qreal strokeWidth, int angle, const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_strokeWidth;
    int m_diameter;
    int m_angle = 0;
    QTimer *m_timer;
};
