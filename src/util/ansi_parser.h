#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// A run of text in one foreground and background colour (32-bit ARGB).
struct AnsiSpan {
    QString text;
    std::uint32_t color = 0xFF000000;
    std::uint32_t backgroundColor = 0x00000000;

    friend bool operator==(const AnsiSpan &, const AnsiSpan &) = default;
};

// Turns text with terminal colour escapes (the engine's log output) into styled spans,
// with the dark-theme variants where the theme is dark. Colours carry over between
// successive parse() calls.
class AnsiParser
{
public:
    static constexpr std::uint32_t black = 0xFF000000, white = 0xFFFFFFFF, transparent = 0x00000000, red = 0xFFF44336,
                                   green = 0xFF4CAF50, yellow = 0xFFFFEB3B, orange = 0xFFFF9800, blue = 0xFF2196F3,
                                   purple = 0xFF9C27B0, cyan = 0xFF00BCD4, magenta = 0xFFFF00FF;

    explicit AnsiParser(bool isDarkMode)
        : isDarkMode(isDarkMode)
    {
    }

    void parse(const QString &text);
    void addText(const QString &text, std::optional<std::uint32_t> color = std::nullopt);
    AnsiSpan createSpan(const QString &text) const { return { text, currentColor, currentBackgroundColor }; }
    void handleCodes(const QList<int> &codes);

    const bool isDarkMode;
    std::uint32_t currentColor = black;
    std::uint32_t currentBackgroundColor = transparent;
    QList<AnsiSpan> spans;
};

// Every top-level "{…}" object of the text, in order; braces count wherever they stand.
QStringList extractJsonStrings(const QString &text);
