#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

// The project's glyphs are black line art in SVG; a view draws them in its theme colour.

// `resource` drawn in `color` at `size` logical pixels for `devicePixelRatio`, turned a quarter
// turn clockwise when `quarterTurn` is set. An unreadable resource gives a transparent pixmap.
QPixmap tintedSvgPixmap(
    const QString &resource, const QColor &color, QSize size, qreal devicePixelRatio, bool quarterTurn = false);

// The same as an icon, rendered for the primary screen's pixel ratio.
QIcon tintedSvgIcon(const QString &resource, const QColor &color, QSize size, bool quarterTurn = false);
