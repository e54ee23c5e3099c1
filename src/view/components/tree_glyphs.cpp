#include "view/components/tree_glyphs.h"

#include "model/remote_item.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

void drawTreeChevron(QPainter &painter, const QRectF &area, bool down, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 1.8);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    const QPointF c = area.center();
    QPainterPath path;
    if (down) {
        path.moveTo(c.x() - 4, c.y() - 2);
        path.lineTo(c.x(), c.y() + 2);
        path.lineTo(c.x() + 4, c.y() - 2);
    } else {
        path.moveTo(c.x() - 2, c.y() - 4);
        path.lineTo(c.x() + 2, c.y());
        path.lineTo(c.x() - 2, c.y() + 4);
    }
    painter.drawPath(path);
    painter.restore();
}

QIcon remoteIconOrQuestionMark(const RemoteItem &remote, int size)
{
    if (const std::optional<QImage> image = remote.getIconImage(size))
        return QIcon(QPixmap::fromImage(*image));
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor grey(0x9E, 0x9E, 0x9E);
    painter.setPen(QPen(grey, size / 12.0));
    const QRectF circle(size * 0.1, size * 0.1, size * 0.8, size * 0.8);
    painter.drawEllipse(circle);
    QFont font = painter.font();
    font.setPixelSize(int(size * 0.55));
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(circle, Qt::AlignCenter, QStringLiteral("?"));
    return QIcon(pixmap);
}
