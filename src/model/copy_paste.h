#pragma once

#include "model/file_item.h"

// The explorer clipboard of this window process: the items last copied or cut, and
// whether a paste moves them (cut) or copies them.
class CutCopyPaste {
public:
    static const FileItemList &items() { return s_items; }
    static bool isCut() { return s_isCut; }
    static bool hasItems() { return !s_items.isEmpty(); }

    static void copyItem(const FileItemPtr &item);
    static void cutItem(const FileItemPtr &item);
    // The explorer's whole selection at once.
    static void setItems(FileItemList items, bool isCut);
    // Empties the list; isCut keeps its value.
    static void clearItems();
    // Writes each item's Path to the application log at debug level.
    static void toStringItems();

private:
    static inline FileItemList s_items;
    static inline bool s_isCut = false;
};
