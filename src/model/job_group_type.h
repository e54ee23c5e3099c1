#pragma once

#include <QString>

// The kind of a followed engine job. Its display name is what the transfer monitor shows
// and compares, and the job-type title of the job-state rows of the job calls.
enum class JobGroupType {
    copy,
    delete_, // "delete" is a C++ keyword
    download,
    move,
    newFolder,
    rename,
    sync,
    upload,
};

// "Copy", "Delete", "Download", "Move", "New Folder", "Rename", "Sync", "Upload".
QString displayName(JobGroupType type);
// "JobGroupType." followed by the value's name ("JobGroupType.newFolder").
QString toText(JobGroupType type);
