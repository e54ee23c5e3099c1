#pragma once

#include "model/theme_color_scheme.h"

#include <QImage>
#include <QStringList>

class QWidget;

// Walks the widgets of a screen and says what a user would find wrong with their texts. Each
// finding is one line naming the widget (class and object name), the text and the figures.
namespace widgetChecks
{

// Every text that does not fit the room its widget has at the widget's present size: labels
// (one line or wrapped), buttons, check boxes and radio buttons, placeholders, drop-downs,
// table and tree headers, the hover labels of icon buttons and the painted texts of tab
// headers, step bars and figure lines. A text cut with an ellipsis counts as not fitting
// unless it is one of `allowedToElide` (paths and names that are the user's, which the
// screens cut on purpose and show whole in a tooltip).
QStringList clippedTexts(QWidget *root, const QStringList &allowedToElide = {});

// Every text and control outline under `root` that reaches less than 4.5:1 against the ground
// it is drawn on, read from the pixels of `shot` (a grab of root's window). Also every ground
// that breaks the theme: a light ground under a text in the dark theme or a dark one in the
// light theme, other than the theme colour's own fills.
QStringList unreadableTexts(QWidget *root, const QImage &shot, const AppColorScheme &colors);

} // namespace widgetChecks
