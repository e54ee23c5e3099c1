#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

class QPainter;

// The explorer's plain chevron, a thin open angle centred in `area`: right-pointing, or
// down-pointing for an open node.
void drawChevron(QPainter &painter, const QRectF &area, bool down, const QColor &color);

// The path row's chevron between the remote and the folder, drawn in the text colour of the
// palette, so it follows the theme.
class PathChevron : public QWidget
{
    Q_OBJECT
public:
    explicit PathChevron(QWidget *parent = nullptr);
    QSize sizeHint() const override { return { 16, 16 }; }

protected:
    void paintEvent(QPaintEvent *event) override;
};
