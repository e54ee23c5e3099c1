#pragma once

#include "model/job.h"
#include "model/sync_options.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// Saved sync jobs over local folders, and the files they copy, for the runner's and the
// dry run's tests and benchmarks.
namespace syncFixture
{

// A job from the local root "/" to the local root "/": `src` and `dst` are absolute
// folders, `options` written into its configJson. `type` Job::kOneWaySync or
// Job::kBidirectionalSync; id unset.
Job localJob(const QString &title, const QString &src, const QString &dst, const SyncOptions &options,
    qint64 type = Job::kOneWaySync);

// Writes `size` bytes under `path` (folders made), its modification time `modified`
// when valid.
void writeFile(const QString &path, qint64 size, const QDateTime &modified = {});
// The files under `dir`, relative, sorted; folders end in "/" when `withFolders`.
QStringList filesUnder(const QString &dir, bool withFolders = false);

} // namespace syncFixture
