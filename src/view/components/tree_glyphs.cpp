/*
 * Returns the remote's own image as it comes, or paints a circled question mark whose parts all
 * scale with the requested size.
 */
#include "view/components/tree_glyphs.h"

#include "model/remote_item.h"

#include <QPainter>
#include <QPixmap>

QIcon remoteIconOrQuestionMark(const RemoteItem &remote, int size)
{
    if (const std::optional<QImage> image = remote.getIconImage(size))
        return QIcon(QPixmap::fromImage(*image));
    // Twice the pixels at a ratio of 2 keep the mark sharp on dense screens, while the drawing
    // below still uses logical units: size 20 gives 40 pixels, with the circle running from 2 to
    // 18.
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
