#pragma once

#include <QString>

#include <utility>

// The path rules of util/engine_paths for the engine that is selected now: its reported
// operating system and the local roots of the panes.
namespace selectedEngine
{

// (fs, remote path) of one item for operations/* on the selected engine.
std::pair<QString, QString> getFsPath(const QString &remote, const QString &path);
// (fs string, local flag) of a sync or mount endpoint on the selected engine.
std::pair<QString, bool> makeFsString(const QString &remote, const QString &path);

} // namespace selectedEngine
