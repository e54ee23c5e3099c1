#pragma once

#include <QIcon>

class QColor;
class QPainter;
class QRectF;
struct RemoteItem;

// Glyphs the folder trees and storage lists share.

// The expander's chevron in the middle of `area`: pointing down for an expanded folder,
// right otherwise.
void drawTreeChevron(QPainter &painter, const QRectF &area, bool down, const QColor &color);

// The remote's icon at `size` pixels, or a grey question mark for a backend without one.
QIcon remoteIconOrQuestionMark(const RemoteItem &remote, int size);
