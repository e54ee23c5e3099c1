#include "util/engine_log_lines.h"

#include "util/ansi_parser.h"

EngineLogLines readEngineLogLines(const QString &output, OnMalformedLine onMalformed)
{
    EngineLogLines lines;
    for (const QString &part : extractJsonStrings(output)) {
        if (part.trimmed().isEmpty())
            continue;
        Json line;
        try {
            line = json::parse(part.toUtf8());
        } catch (const DecodeError &) {
            lines.malformed = true;
            if (onMalformed == OnMalformedLine::stop)
                break;
            continue;
        }
        if (line.is_object())
            lines.objects.append(std::move(line));
    }
    return lines;
}
