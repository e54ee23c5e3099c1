#pragma once

#include <QString>

#include <optional>

class QLabel;

// How a label looks beside its text. Every field may be left out: a label without name,
// on one line, not selectable, in the inherited font and colour.
struct LabelLook {
    const char *name = nullptr; // the object name tests and styles find it by
    bool wrap = false;
    bool selectable = false; // the mouse may select the text (to copy an error, say)
    int pixelSize = 0; // 0: the inherited size
    std::optional<bool> bold; // set: the font's weight is fixed, bold or not
    QString color; // empty: the palette's
};

// The one way a screen makes a label: the text shows as it stands, never as rich text, so
// a remote or file name with "<" in it cannot turn into markup.
QLabel *textLabel(const QString &text, const LabelLook &look = {});
