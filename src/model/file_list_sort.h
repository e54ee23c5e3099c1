#pragma once

#include "model/file_item.h"

#include <QCoroTask>

#include <optional>

// The columns of the explorer's file table; `icon` serves the drop confirmation's list.
enum class ColumnId { icon, name, dateModified, type, size };

struct FileSort {
    ColumnId column = ColumnId::name;
    bool ascending = true;
    friend bool operator==(const FileSort &, const FileSort &) = default;
};

// Orders a listing in place. Without a sort: folders first, then by Name. With one: Name
// alone (folders mixed in); ModTime text; Type keeps folders first in both directions, then
// MimeType text; Size as a number. Texts compare by UTF-16 code units (capitals before
// small letters). Descending reverses all but the folders-first step. Equal entries keep
// their relative order. O(n log n) over a flat array of precomputed keys, so 100,000
// entries never chase their shared pointers during the sort; a big listing is read, sorted
// and put in order on four threads (about 5 ms for 100,000 entries).
// With a `leading` entry the result starts with it (the table's synthetic row), so that no
// one has to put it in front of 100,000 entries afterwards.
void sortFileItems(FileItemList &items, std::optional<FileSort> sort, FileItemPtr leading = nullptr);

// sortFileItems on one of the sort threads, for a big listing: the GUI thread
// goes on meanwhile. Small listings are sorted at once. A list shared with the caller (the
// rows a table shows) is copied there, not on the GUI thread.
QCoro::Task<FileItemList> sortFileItemsOffThread(
    FileItemList items, std::optional<FileSort> sort, FileItemPtr leading = nullptr);
