/*
 * Splits text with terminal colour codes into coloured spans, and separately cuts brace-delimited
 * objects out of a text. parse() gathers plain characters in a buffer and flushes them as a span
 * when a bracketed escape sequence ends; handleCodes() then changes the current colours, which
 * createSpan() puts on the spans that follow. Spans are only ever appended here, so the list grows
 * over successive calls.
 */
#include "util/ansi_parser.h"

void AnsiParser::addText(const QString &text, std::optional<std::uint32_t> color)
{
    // The given colour becomes the current one, so later spans keep it until a code or another
    // call changes it.
    if (color)
        currentColor = *color;
    spans.append(createSpan(text));
}

void AnsiParser::parse(const QString &text)
{
    enum class State { plain, afterEscape, inSequence } state = State::plain;
    QString buffer, escape;
    QList<int> codes;
    int number = 0;
    for (const QChar c : text) {
        switch (state) {
        case State::plain:
            if (c.unicode() == 27) {
                escape = QString(c);
                codes.clear();
                number = 0;
                state = State::afterEscape;
            } else {
                buffer += c;
            }
            break;
        case State::afterEscape:
            escape += c;
            if (c == QLatin1Char('[')) {
                state = State::inSequence;
            } else {
                // Without a '[' this is no colour sequence, and both characters go back into the
                // text.
                buffer += escape;
                state = State::plain;
            }
            break;
        case State::inSequence:
            escape += c;
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
                // Saturate rather than overflow: a run of digits is still one ignored code.
                number = number > 100000 ? number : number * 10 + (c.unicode() - '0');
            } else if (c == QLatin1Char(';')) {
                codes.append(number);
                number = 0;
            } else {
                // Any character but a digit or ';' ends the sequence. The text so far goes out
                // first, because it belongs to the colours in force before these codes.
                if (!buffer.isEmpty()) {
                    addText(buffer);
                    buffer.clear();
                }
                if (c == QLatin1Char('m')) {
                    // The last number has no ';' behind it and is added here. ESC[1;31m gives 1
                    // and 31, of which only 31 has an effect; ESC[m gives a single 0, a reset.
                    codes.append(number);
                    handleCodes(codes);
                } else {
                    // Sequences that set no colours stay in the text: ESC[2K puts its four
                    // characters at the start of the next buffer.
                    buffer += escape;
                }
                state = State::plain;
            }
            break;
        }
    }
    if (!buffer.isEmpty())
        addText(buffer);
}

void AnsiParser::handleCodes(const QList<int> &codesIn)
{
    // parse() passes at least one code, so this serves direct callers: an empty list means a
    // reset.
    const QList<int> codes = codesIn.isEmpty() ? QList<int> { 0 } : codesIn;
    // Codes apply in order and later ones win: 0 followed by 32 resets both colours, then sets
    // green.
    for (const int code : codes) {
        switch (code) {
        case 0:
            currentColor = black;
            currentBackgroundColor = transparent;
            break;
        case 30: currentColor = black; break;
        case 31: currentColor = red; break;
        case 32: currentColor = green; break;
        case 33: currentColor = isDarkMode ? yellow : orange; break;
        case 34: currentColor = blue; break;
        case 35: currentColor = isDarkMode ? magenta : purple; break;
        case 36: currentColor = cyan; break;
        case 37: currentColor = isDarkMode ? white : black; break;
        case 39: currentColor = transparent; break;
        case 40: currentBackgroundColor = transparent; break;
        case 41: currentBackgroundColor = red; break;
        case 42: currentBackgroundColor = green; break;
        case 43: currentBackgroundColor = isDarkMode ? yellow : orange; break;
        case 44: currentBackgroundColor = blue; break;
        case 45: currentBackgroundColor = isDarkMode ? magenta : purple; break;
        case 46: currentBackgroundColor = cyan; break;
        case 47: currentBackgroundColor = isDarkMode ? white : black; break;
        case 49: currentBackgroundColor = transparent; break;
        default: break; // 1–29, 38, 48 and 50 on are ignored one by one
        }
    }
}

QStringList extractJsonStrings(const QString &text)
{
    QStringList out;
    int depth = 0;
    qsizetype start = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('{')) {
            if (depth == 0)
                start = i;
            ++depth;
        } else if (c == QLatin1Char('}')) {
            // Only the brace that brings the depth back to 0 completes an object: a{b{c}}d{e}
            // gives {b{c}} and {e}. An object still open at the end of the text is left out.
            if (depth == 1 && start >= 0)
                out.append(text.mid(start, i - start + 1));
            --depth;
            if (depth < 0)
                start = -1;
        }
    }
    return out;
}
