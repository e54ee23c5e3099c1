#pragma once

#include <QPointF>
#include <QSizeF>
#include <QWidget>

class DialogOverlay;

// A dialog body that opens left of and above the middle of the window (by half the placement
// margins) and that the user drags around by any part of it that takes no click itself. Open
// it with DialogOverlay::open and Placement::fill: it covers the window and places the body.
class DraggableDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kHorizontalMargin = 140;
    static constexpr double kVerticalMargin = 220;

    // `width` and `height` are the body's size as the caller gives it; they place the body once.
    DraggableDialog(QWidget *child, double width, double height, QWidget *parent = nullptr);

    // Opens `child` as a modal dialog over the window of `context` (see DialogOverlay::open).
    static DialogOverlay *open(
        QWidget *context, QWidget *child, double width, double height, bool barrierDismissible = true);

    // ((W − (width + 140)) / 2, (H − (height + 220)) / 2).
    static QPointF initialOffset(QSizeF window, double width, double height);

    QWidget *child() const { return m_child; }
    QPointF offset() const { return m_offset; }
    bool isInitialized() const { return m_isInitialized; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void placeChild();

    QWidget *m_child;
    double m_width;
    double m_height;
    QPointF m_offset;
    bool m_isInitialized = false;
    bool m_dragging = false;
    QPointF m_lastPointer;
};
