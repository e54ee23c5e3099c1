/*
 * Reads the major and minor number from an engine's version text and answers feature questions by
 * comparing them as numbers, so 1.100 comes after 1.66.
 */
#include "model/engine_version.h"

#include <QRegularExpression>

std::optional<EngineVersion> EngineVersion::parse(const QString &text)
{
    // There is no end anchor, so what follows the minor number is ignored: "v1.60.1-DEV" gives 1
    // and 60.
    static const QRegularExpression version(QStringLiteral("^v?(\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch m = version.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    return EngineVersion { m.captured(1).toInt(), m.captured(2).toInt() };
}

bool bisyncRcHonoursMaxDelete(const QString &engineVersion)
{
    const std::optional<EngineVersion> version = EngineVersion::parse(engineVersion);
    return version && version->atLeast(1, 63);
}

bool bisyncKnowsCreateEmptySrcDirs(const QString &engineVersion)
{
    const std::optional<EngineVersion> version = EngineVersion::parse(engineVersion);
    return version && version->atLeast(1, 64);
}

bool mayAnswerConfigPaths(const QString &engineVersion)
{
    const std::optional<EngineVersion> version = EngineVersion::parse(engineVersion);
    // A version that can't be read counts as able here, the reverse of the two checks above.
    return !version || version->atLeast(1, 66);
}
