#pragma once

#include <QString>

// A text for a button, check box, menu entry or tab exactly as written. Those widgets take a
// single "&" as the mark of a keyboard shortcut and draw the next character underlined; the
// catalogue's texts have none ("Drag & Drop bestätigen" would show as "Drag _Drop
// bestätigen"), so every "&" is doubled, which such a widget draws as one "&".
inline QString asWritten(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}
