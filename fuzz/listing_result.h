#pragma once

// What a listing reader made of an answer, in a form two readers' results compare in:
// each item's text form (every field, its Parent's too), or a refusal.
#include "model/file_item.h"

#include <QStringList>

struct ListingResult {
    bool refused = false;
    QStringList items;

    template <typename Read> static ListingResult of(Read read)
    {
        ListingResult result;
        try {
            for (const FileItemPtr &item : read())
                result.items.append(item->toString());
        } catch (const DecodeError &) {
            result.refused = true;
        }
        return result;
    }

    bool operator==(const ListingResult &other) const = default;
};
