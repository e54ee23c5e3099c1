#pragma once

#include "model/file_item.h"

#include <QString>

// The names an entry of a folder listing may have. An engine that lies (or a broken
// backend) can send an entry named "", ".", "..", or one holding "/" or a NUL: joined
// into a path such a name points at the folder itself, at its parent or somewhere else,
// and a walk down the tree that follows it never ends.
namespace listingEntryNames
{

// True for a name that is one entry of its folder: not empty, not "." or "..", with no
// "/" and no NUL.
bool isEntryName(const QString &name);

// Leaves out of `items` every entry whose Name is no entry name, keeping the others'
// order, and writes one log line for the whole listing of `folder` naming what it left
// out. O(n), and nothing is copied when every name is sound.
void dropUnsoundNames(FileItemList &items, const QString &folder);

} // namespace listingEntryNames
