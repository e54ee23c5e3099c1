#pragma once

#include "model/file_item.h"

#include <QString>

#include <optional>

// One listing of a folder: its entries, or why the engine could not list it. A failed
// listing has no entries; callers that only need the entries read `items` (empty on any
// failure), the explorer shows `failure`.
struct FolderListing {
    FileItemList items;
    // The engine's own reason where it gave one ("directory not found"), else what failed
    // (a status, the transport, an answer that could not be read).
    std::optional<QString> failure;

    bool failed() const { return failure.has_value(); }
};
