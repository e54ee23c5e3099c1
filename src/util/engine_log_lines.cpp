/*
 * Separates mixed output into parsed JSON objects and the plain text lines around them. The
 * extracted JSON strings serve twice: textOutside() cuts them out of the output, then each is
 * parsed in turn.
 */
#include "util/engine_log_lines.h"

#include "util/ansi_parser.h"
#include "util/json.h"

#include <QRegularExpression>

namespace
{

// The text between the objects, line by line.
QStringList textOutside(const QString &output, const QStringList &parts)
{
    static const QRegularExpression stamp(QStringLiteral("^\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}(\\.\\d+)? "));
    QString rest;
    qsizetype from = 0;
    for (const QString &part : parts) {
        // Searching on from the end of the previous part lets two identical parts each match their
        // own occurrence.
        const qsizetype at = output.indexOf(part, from);
        if (at < 0)
            break;
        // The added newline keeps text before and after a part from joining: a{}b gives the lines
        // a and b.
        rest += output.mid(from, at - from) + QLatin1Char('\n');
        from = at + part.size();
    }
    rest += output.mid(from);
    QStringList out;
    for (const QString &raw : rest.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed().remove(stamp);
        if (!line.isEmpty())
            out.append(line);
    }
    return out;
}

} // namespace

EngineLogLines readEngineLogLines(const QString &output, OnMalformedLine onMalformed)
{
    EngineLogLines lines;
    const QStringList parts = extractJsonStrings(output);
    lines.plainText = textOutside(output, parts);
    for (const QString &part : parts) {
        if (part.trimmed().isEmpty())
            continue;
        Json line;
        try {
            line = json::parse(part.toUtf8());
        } catch (const DecodeError &) {
            lines.malformed = true;
            // Stopping keeps the objects read so far, and plainText is already complete.
            if (onMalformed == OnMalformedLine::stop)
                break;
            continue;
        }
        if (line.is_object())
            lines.objects.append(std::move(line));
    }
    return lines;
}
