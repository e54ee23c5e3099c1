#pragma once

#include <QString>

// The resource of the icon of a job type display name ("Copy", "Move", …); any other name,
// "New Folder" and "None" included, gets the copy icon.
QString getImagePathForJobType(const QString &typeName);
