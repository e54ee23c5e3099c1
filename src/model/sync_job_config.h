#pragma once

#include "model/sync_job_config_error.h"
#include "model/sync_options.h"

#include <QString>
#include <QStringList>

#include <optional>

// How one program part reads a stored configuration: the editor, the job runner and the
// dry run each take other defaults for a missing key (or null), and require or leave
// unread other keys.
struct SyncConfigReader {
    // What a limit's stored text is to the reader.
    enum class LimitText {
        kept, // read whatever its flag says, a missing one empty: the editor shows it again
        noLimit, // read only while its flag is on; a missing one means no limit
        required, // read only while its flag is on; a missing one fails the reading
    };

    SyncOptions defaults; // of the keys it reads
    // "source", "sourcePath", "target", "targetPath" and "syncDirection"; a run takes its
    // endpoints and direction from the job's columns instead.
    bool readsEndpoints = false;
    bool createEmptyDirRequired = false;
    bool readsUserRules = false; // "excludeRules"
    bool excludeRulesEnabledRequired = false;
    LimitText maxSizeText = LimitText::noLimit;
    LimitText maxAgeText = LimitText::noLimit;
    LimitText maxDepthText = LimitText::noLimit;

    static const SyncConfigReader editor;
    // "createEmptyDir" required; 0 multi-thread streams and 3 retries by default.
    static const SyncConfigReader runner;
    // "excludeRulesEnabled" required, and an enabled age or size limit's text; 1 retry.
    static const SyncConfigReader dryRun;
};

// A saved sync job's configJson column: one compact JSON object of 21 keys in a fixed
// order, the endpoints (which serve the editor alone) and the options.
struct SyncJobConfig {
    std::optional<QString> source; // null while the editor never had a source
    QString sourcePath;
    std::optional<QString> target;
    QString targetPath;
    int syncDirection = 0; // 0 one-way, 1 bidirectional
    SyncOptions options;

    // The 21 keys in order, compact.
    QString toConfigJson() const;
    // The text as `reader` reads it: a missing or null key takes its default (an empty text
    // for the editor's four endpoint keys); what it does not read keeps the initialisers
    // above. Throws SyncJobConfigError (format) for a text that is no JSON object, a key of
    // another type or a key that `reader` requires.
    static SyncJobConfig fromConfigJson(const QString &text, const SyncConfigReader &reader = SyncConfigReader::editor);

    friend bool operator==(const SyncJobConfig &, const SyncJobConfig &) = default;
};
