#pragma once

#include "util/json.h"

#include <QList>
#include <QString>

// The JSON log a core/command run answers with: one object per line, possibly with
// plain text around them.
struct EngineLogLines {
    QList<Json> objects; // the decoded lines that are JSON objects, in order
    bool malformed = false; // a part that looked like an object was no JSON
};

enum class OnMalformedLine { skip, stop };

EngineLogLines readEngineLogLines(const QString &output, OnMalformedLine onMalformed);
