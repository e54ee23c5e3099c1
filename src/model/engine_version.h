#pragma once

#include <QString>

#include <optional>

// The release of an engine from its version text ("v1.60.1-DEV" → 1.60), and what the
// releases Tarnwick meets can and cannot do.
struct EngineVersion {
    int major = 0;
    int minor = 0;

    // None for a text that names no release (empty, "DEV").
    static std::optional<EngineVersion> parse(const QString &text);
    bool atLeast(int wantedMajor, int wantedMinor) const
    {
        return major > wantedMajor || (major == wantedMajor && minor >= wantedMinor);
    }
};

// Whether "sync/bisync" honours its "maxDelete": before 1.63 the call sets only the global
// limit, which bisync reads on the command line alone, so over rc it allows no deletion at
// all. False for an unknown version.
bool bisyncRcHonoursMaxDelete(const QString &engineVersion);
// Whether the engine's bisync command knows "--create-empty-src-dirs" (from 1.64 on); false
// for an unknown version.
bool bisyncKnowsCreateEmptySrcDirs(const QString &engineVersion);
// Whether the engine may answer "config/paths" (from 1.66 on): true for an unknown version,
// false where asking can only fail.
bool mayAnswerConfigPaths(const QString &engineVersion);
