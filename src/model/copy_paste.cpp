/*
 * Copying and cutting both go through setItems, which replaces the list and the cut flag together,
 * so one never describes an earlier selection.
 */
#include "model/copy_paste.h"

#include "util/app_log.h"

void CutCopyPaste::copyItem(const FileItemPtr &item) { setItems({item}, false); }

void CutCopyPaste::cutItem(const FileItemPtr &item) { setItems({item}, true); }

void CutCopyPaste::setItems(FileItemList items, bool isCut)
{
    s_isCut = isCut;
    s_items = std::move(items);
}

void CutCopyPaste::clearItems() { s_items = {}; }

void CutCopyPaste::toStringItems()
{
    for (const FileItemPtr &item : s_items)
        appLogDebug(item->Path);
}
