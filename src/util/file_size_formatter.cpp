#include "util/file_size_formatter.h"

#include <QLocale>

#include <array>
#include <cmath>

namespace {

constexpr std::array<const char *, 5> kUnits {"B", "KB", "MB", "GB", "TB"};

QString plainNumber(double size)
{
    return QString::number(size, 'g', QLocale::FloatingPointShortest);
}

QString formatUnit(double size)
{
    // The largest power of 1024 not above the size, found by comparison: the quotient of two
    // logarithms rounds up to the next whole number just below large powers (1024^5 - 1 gives 5).
    int unit = 0;
    double divisor = 1;
    while (unit + 1 < int(kUnits.size()) && size >= divisor * 1024) {
        divisor *= 1024;
        ++unit;
    }
    const int decimals = unit <= 1 ? 0 : 1;
    const double scale = decimals == 0 ? 1 : 10;
    // Halves away from zero, which QLocale's own rounding does not promise.
    const double rounded = std::round(size / divisor * scale) / scale;
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    // Always the one decimal from megabytes on, "20.0 GB" too: a column or a screen of sizes
    // reads in one form, and 19.9 beside 20 looks like two precisions.
    return locale.toString(rounded, 'f', decimals) + QLatin1Char(' ') + QLatin1String(kUnits[unit]);
}

} // namespace

namespace FileSizeFormatter {

QString readableFileSize(double size)
{
    if (!std::isfinite(size) || size < 0)
        return plainNumber(size);
    if (size == 0)
        return QStringLiteral("0 B");
    return formatUnit(size);
}

QString readableFileSize(std::int64_t size)
{
    if (size < 0)
        return QString::number(size);
    if (size == 0)
        return QStringLiteral("0 B");
    return formatUnit(double(size));
}

} // namespace FileSizeFormatter
