#pragma once

#include "model/file_item.h"

#include <QString>

// The rules an in-window drop, a keyboard paste and the floating drag label share.
namespace dropRule
{

// Whether `payload` may be dropped on the folder `target`. Across remotes every folder
// accepts. Within one remote a folder refuses an item it is, the folder that already holds
// the item, and every other folder whose path begins, as plain text, with the item's parent
// path (the descendants of a folder item and the folders below its siblings among them).
// O(n) in the payload.
bool checkDropAcceptance(const FileItemList &payload, const FileItem &target);

// The folder part of a path: the text before its last "/"; empty (the root) for a path
// without "/" and for one whose folder part is "/".
QString folderPartOf(const QString &path);

// Within one remote a drop moves and Ctrl makes it a copy; across remotes a drop copies and
// Ctrl makes it a move.
bool isCopy(const QString &draggedRemote, const QString &targetRemote, bool ctrlHeld);

// The folder a drop or paste on `target` goes into: the target itself when it is a folder,
// otherwise the folder it is listed in (none when it has none).
FileItemPtr targetFolderOf(const FileItemPtr &target);

// The folder's name in the drop confirmation: its Remote when it has no Parent (a root, or
// the start folder of a tab), otherwise its DisplayName, else its Name.
QString confirmationFolderName(const FileItem &folder);

// The folder's name on the drag label: DisplayName, else Name; when that is empty, Remote.
QString feedbackLabel(const FileItem &folder);

} // namespace dropRule
