/*
 * Maps a job type's display name to the resource path of its icon through a small fixed table,
 * searched from the front.
 */
#include "model/job_type_icon.h"

#include <array>
#include <utility>

QString getImagePathForJobType(const QString &typeName)
{
    static const std::array<std::pair<QLatin1String, QLatin1String>, 7> icons { {
        { QLatin1String("Copy"), QLatin1String(":/assets/images/jobs/job_content_copy.svg") },
        { QLatin1String("Move"), QLatin1String(":/assets/images/jobs/job_content_move.svg") },
        { QLatin1String("Download"), QLatin1String(":/assets/images/jobs/job_content_download.svg") },
        { QLatin1String("Delete"), QLatin1String(":/assets/images/jobs/job_content_delete.svg") },
        { QLatin1String("Sync"), QLatin1String(":/assets/images/jobs/job_content_sync.svg") },
        { QLatin1String("Upload"), QLatin1String(":/assets/images/jobs/job_content_upload.svg") },
        { QLatin1String("Rename"), QLatin1String(":/assets/images/jobs/job_content_rename.svg") },
    } };
    // The match is exact and case-sensitive: "copy" finds nothing here.
    for (const auto &[name, path] : icons)
        if (typeName == name)
            return path;
    // The fallback is whatever entry stands first, so Copy has to stay at the front of the table.
    return icons.front().second;
}
