#pragma once

#include <QString>

// Where a job's side opens in an explorer pane: the tab of a remote or a local root and,
// for a side registered as an engine fs string ("box:Photos/2023", "/home/ann/data",
// "C:/data" on a Windows engine, as the job runner registers them), the folder in it.
struct JobTabTarget {
    QString remote; // a remote name or a local root ("/", "C:/"), as selectJobTab takes it
    QString folder; // the path inside it, without a leading "/"; empty: the tab as it is
    friend bool operator==(const JobTabTarget &, const JobTabTarget &) = default;
};

// `side` as the job-group registry holds it: a remote name or local root (the explorer's
// jobs) or an fs string. Remote names never hold ":", so the first ":" ends a remote; a
// drive letter counts as a local root only on a Windows engine, where the engine reads it so.
JobTabTarget jobTabTarget(const QString &side, bool windowsEngine);
