#pragma once

#include "model/file_item.h"

#include <QByteArray>

#include <cstddef>
#include <vector>

// Reads an "operations/list" answer straight into FileItems, with no tree of the whole
// answer in between: a first pass checks the text as strictly as a JSON parser does and
// notes where each entry of "list" begins; the entries are then built from their bytes,
// a big answer on several threads. An item costs its record and one text block (its Path,
// which its Name shares), a small multiple of its own bytes in the answer.
class ListingReader
{
public:
    // An answer with more entries than the reader's limit.
    class TooManyEntries : public DecodeError
    {
    public:
        using DecodeError::DecodeError;
    };

    // No real folder holds this many entries; an answer that says so is refused before
    // a single item is built, whatever the bytes cost.
    static constexpr std::size_t kMaxEntries = 20'000'000;

    explicit ListingReader(std::size_t maxEntries = kMaxEntries)
        : m_maxEntries(maxEntries)
    {
    }

    // Throws DecodeError for text that is no JSON, a "list" that is no array or missing,
    // or an entry of the wrong shape; TooManyEntries for more entries than the limit. The entries keep the
    // answer's order; a big list is built on up to `threads` threads (this one included).
    FileItemList read(const QByteArray &answer, int threads = 1) const;

private:
    std::size_t m_maxEntries;
};
