#pragma once

#include "util/json.h"

#include <QList>
#include <QString>

// The JSON log a core/command run answers with: one object per line, possibly with
// plain text around them.
struct EngineLogLines {
    QList<Json> objects; // the decoded lines that are JSON objects, in order
    // The lines outside the objects, in order, without the engine's time stamp: what the
    // command itself prints as it fails ("Failed to sync: can't sync or move files on
    // overlapping remotes"), which is often the only place its reason is told.
    QStringList plainText;
    bool malformed = false; // a part that looked like an object was no JSON
};

enum class OnMalformedLine { skip, stop };

EngineLogLines readEngineLogLines(const QString &output, OnMalformedLine onMalformed);
