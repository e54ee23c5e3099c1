#pragma once

#include "model/file_item.h"
#include "model/folder_listing.h"
#include "model/listing_reader.h"

#include <QString>

#include <QCoroTask>

#include <cstddef>

namespace API
{

// The engine's "fs" for a listing: "/" and drive roots ("C:/") as they are, a remote
// name with its colon.
QString listingFs(const QString &remote);

// Lists the folder `parent` of the selected engine ("operations/list"). The items are
// new, in the engine's order, each with parent's Remote and parent as Parent. A failure
// completes with no items, its reason and a debug line. A big answer is decoded on a
// worker thread, so the event loop never waits on 20 MB of JSON. An answer past the
// listing limits, or an engine silent for timeouts().listingSilence, fails the listing.
QCoro::Task<FolderListing> fetchFolderListing(FileItemPtr parent, bool dirsOnly);

// What one listing's answer may cost; tests lower them. An answer past either ends the
// listing with a failure that names the engine and the folder.
struct ListingLimits {
    qint64 maxAnswerBytes = qint64(1) << 30;
    std::size_t maxEntries = ListingReader::kMaxEntries;
};
ListingLimits &listingLimits();

// Gives back at once what decoding big listings keeps for the next one (its parser's
// buffers, freed memory); otherwise that happens a minute after the last big listing.
void releaseListingBuffers();

// The same listing with the fallback of the engine calls: an empty list on any failure.
QCoro::Task<FileItemList> fetchChildFileItems(FileItemPtr parent, bool dirsOnly);

} // namespace API

// The shared listing call under the name its callers use.
using API::fetchChildFileItems;
