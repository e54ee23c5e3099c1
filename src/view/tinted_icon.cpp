/*
 * Renders an SVG glyph, recolours it through its own transparency and returns it as a pixmap or
 * icon. The icon function only supplies the screen's pixel ratio.
 */
#include "view/tinted_icon.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>

QPixmap tintedSvgPixmap(
    const QString &resource, const QColor &color, QSize size, qreal devicePixelRatio, bool quarterTurn)
{
    // Drawing happens in device pixels: 16 by 16 at ratio 1.5 gives a 24 by 24 image, and the
    // ratio set on the pixmap below makes it take up 16 by 16 again.
    const QSize pixels = (QSizeF(size) * devicePixelRatio).toSize();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared; this is also the result for an
    // invalid resource.
    image.fill(Qt::transparent);
    QSvgRenderer renderer(resource);
    if (renderer.isValid()) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        if (quarterTurn) {
            // Turns about the centre, since a turn about the top left corner would carry the glyph
            // out of the image.
            painter.translate(pixels.width() / 2.0, pixels.height() / 2.0);
            painter.rotate(90);
            painter.translate(-pixels.width() / 2.0, -pixels.height() / 2.0);
        }
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
        painter.resetTransform();
        // Keeps the drawn shape and replaces its colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QIcon tintedSvgIcon(const QString &resource, const QColor &color, QSize size, bool quarterTurn)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    return QIcon(tintedSvgPixmap(resource, color, size, ratio, quarterTurn));
}
