/*
 * Chooses the table colours for the light or dark theme and computes contrast between colours. The
 * greys are fixed for each theme, while the progress fill starts from the theme's primary colour
 * and is shifted in lightness until it stands out from the odd rows. That shift measures each
 * candidate through the luminance of both colours.
 */
#include "view/jobs/job_table_palette.h"

#include <algorithm>
#include <cmath>

namespace
{

double luminance(const QColor &c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The order of the arguments does not matter. Black against white gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor withContrast(const QColor &color, const QColor &background, double ratio)
{
    // At a luminance of 0.18 black reaches 0.23 / 0.05 = 4.6 and white 1.05 / 0.23 = 4.57, so the
    // chosen direction can reach 4.5 on either side.
    const bool darken = luminance(background) > 0.18;
    QColor c = color.toHsl();
    // Fifty steps of 0.02 cross the whole lightness range, so the bound only ends the search for a
    // ratio that cannot be reached.
    for (int step = 0; step < 100 && contrastRatio(c, background) < ratio; ++step) {
        const double l = c.lightnessF() + (darken ? -0.02 : 0.02);
        c.setHslF(c.hslHueF(), c.hslSaturationF(), std::clamp(l, 0.0, 1.0));
    }
    return c.toRgb();
}

JobTablePalette JobTablePalette::of(const AppTheme &theme)
{
    JobTablePalette p;
    if (theme.isDark()) {
        p.evenRow = QColor(0x1C, 0x1C, 0x1C);
        p.oddRow = QColor(0x26, 0x26, 0x26);
        p.text = QColor(0xE6, 0xE6, 0xE6);
        p.header = QColor(0x30, 0x30, 0x30);
        p.headerText = QColor(0xF2, 0xF2, 0xF2);
        p.gridLine = QColor(0x3A, 0x3A, 0x3A);
        p.progressTrack = QColor(0x4A, 0x4A, 0x4A);
        p.hover = QColor(0xFF, 0xFF, 0xFF, 0x24);
        p.border = QColor(0x5A, 0x5A, 0x5A);
    } else {
        p.evenRow = QColor(0xF7, 0xF7, 0xF7);
        p.oddRow = QColor(0xEC, 0xEC, 0xEC);
        p.text = QColor(0x1F, 0x1F, 0x1F);
        p.header = QColor(0xE0, 0xE0, 0xE0);
        p.headerText = QColor(0x12, 0x12, 0x12);
        p.gridLine = QColor(0xD6, 0xD6, 0xD6);
        p.progressTrack = QColor(0xD0, 0xD0, 0xD0);
        p.hover = QColor(0x00, 0x00, 0x00, 0x18);
        p.border = QColor(0xBD, 0xBD, 0xBD);
    }
    // Odd rows are the darker light shade and the lighter dark one: what passes there passes
    // on even rows too.
    p.progressFill = withContrast(theme.colors().primary, p.oddRow, 4.5);
    return p;
}
