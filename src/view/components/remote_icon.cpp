/*
 * Paints the icon or a drawn placeholder onto a transparent square, so icons of different sizes
 * line up when they share a box.
 */
#include "view/components/remote_icon.h"

#include <QPainter>
#include <QPixmap>

QIcon remoteIcon(const RemoteItem &remote, int size, int box)
{
    QPixmap pixmap(box, box);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Size 16 in a box of 24 leaves a margin of 4 on each side.
    const QRectF area((box - size) / 2.0, (box - size) / 2.0, size, size);
    if (const std::optional<QImage> image = remote.getIconImage(size)) {
        painter.drawImage(area, *image);
    } else {
        const QColor grey(0x9e, 0x9e, 0x9e);
        painter.setPen(QPen(grey, 1.6));
        painter.drawEllipse(area.adjusted(1, 1, -1, -1));
        QFont font = painter.font();
        font.setPixelSize(size * 2 / 3);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("?"));
    }
    // Painting has to end before the pixmap is shared with the icon.
    painter.end();
    return QIcon(pixmap);
}
