#pragma once

#include "view/app_theme.h"

#include <QColor>

// The colours of the transfer monitor's tables. Rows are shaded by their index only (even
// rows the lighter grey in the light theme, the darker in the dark one); no row carries a
// status colour. Every text and glyph reaches a contrast of at least 4.5:1 on both shades.
struct JobTablePalette {
    QColor evenRow;
    QColor oddRow;
    QColor text;
    QColor header;
    QColor headerText;
    QColor gridLine;
    QColor progressTrack;
    QColor progressFill; // the theme colour, darkened or lightened as far as contrast needs
    QColor hover; // under a button the pointer rests on
    QColor border; // the box around a tab's table

    static JobTablePalette of(const AppTheme &theme);
};

// WCAG contrast ratio of two opaque colours, 1 to 21.
double contrastRatio(const QColor &a, const QColor &b);
// `color`, made darker (on a light background) or lighter (on a dark one) in small steps
// until it reaches `ratio` against `background`.
QColor withContrast(const QColor &color, const QColor &background, double ratio);
