#pragma once

#include <QDateTime>
#include <QSettings>
#include <QString>

// The per-user preference store of the process: QSettings in INI form under the
// organisation and application "Tarnwick" (~/.config/Tarnwick/Tarnwick.conf on Linux).
// Windows share the file; call sync() before reading what another window may have written.
QSettings &preferences();

// Points the store at another file from now on (tests never touch the user's own file).
void setPreferencesFile(const QString &path);

// A preference file that QSettings cannot read is copied to "<path>.unreadable-<date>"
// before anything is written to it (and the log says so). Returns the copy's path, empty
// when no copy could be made.
QString keepUnreadablePreferenceFile(const QString &path, const QDateTime &now);
