/*
 * Builds a label without a parent, which the caller has to place in a layout or delete, and
 * changes just what the look asks for.
 */
#include "view/components/text_label.h"

#include <QColor>
#include <QLabel>
#include <QPalette>

QLabel *textLabel(const QString &text, const LabelLook &look)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    if (look.name)
        label->setObjectName(QLatin1String(look.name));
    if (look.wrap)
        label->setWordWrap(true);
    if (look.selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Without a size or weight the font is left unset, so it goes on following the parent's. A
    // bold of false still counts as set and forces the normal weight.
    if (look.pixelSize > 0 || look.bold) {
        QFont font = label->font();
        if (look.pixelSize > 0)
            font.setPixelSize(look.pixelSize);
        if (look.bold)
            font.setBold(*look.bold);
        label->setFont(font);
    }
    if (!look.color.isEmpty()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, QColor(look.color));
        label->setPalette(palette);
    }
    return label;
}
