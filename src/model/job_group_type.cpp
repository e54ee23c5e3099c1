/*
 * Maps each job kind to two fixed texts through switches without a default case, so that a
 * compiler which warns of unhandled enum values can point at a kind added without its text. A
 * value outside the enum gets an empty string.
 */
#include "model/job_group_type.h"

QString displayName(JobGroupType type)
{
    switch (type) {
    case JobGroupType::copy: return QStringLiteral("Copy");
    case JobGroupType::delete_: return QStringLiteral("Delete");
    case JobGroupType::download: return QStringLiteral("Download");
    case JobGroupType::move: return QStringLiteral("Move");
    case JobGroupType::newFolder: return QStringLiteral("New Folder");
    case JobGroupType::rename: return QStringLiteral("Rename");
    case JobGroupType::sync: return QStringLiteral("Sync");
    case JobGroupType::upload: return QStringLiteral("Upload");
    }
    return {};
}

QString toText(JobGroupType type)
{
    switch (type) {
    case JobGroupType::copy: return QStringLiteral("JobGroupType.copy");
    // Ends in "delete", without the underscore the enumerator needs, so the text cannot be taken
    // from the C++ spelling.
    case JobGroupType::delete_: return QStringLiteral("JobGroupType.delete");
    case JobGroupType::download: return QStringLiteral("JobGroupType.download");
    case JobGroupType::move: return QStringLiteral("JobGroupType.move");
    case JobGroupType::newFolder: return QStringLiteral("JobGroupType.newFolder");
    case JobGroupType::rename: return QStringLiteral("JobGroupType.rename");
    case JobGroupType::sync: return QStringLiteral("JobGroupType.sync");
    case JobGroupType::upload: return QStringLiteral("JobGroupType.upload");
    }
    return {};
}
