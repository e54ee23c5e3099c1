#include "model/file_list_sort.h"

#include <QFuture>
#include <QPromise>
#include <QStringView>
#include <QThreadPool>

#include <QCoroFuture>

#include <algorithm>
#include <atomic>
#include <functional>
#include <latch>
#include <limits>
#include <memory>
#include <vector>

namespace
{

// One entry's sort key, copied out of the item so the sort moves and compares a small flat
// array. A text key holds the text's first units after the prefix every text shares, the
// first unit highest: 27 of them at 7 bits when every text is ASCII there (file names,
// dates and types nearly always are), else 12 at 16 bits. Three integer comparisons then
// order nearly every pair; only texts alike in all those units are compared as texts. A
// size key is the size itself.
struct Key {
    quint64 word[3] = { 0, 0, 0 };
    quint32 index = 0;
    quint32 length = 0; // of the whole text
    bool isDir = false;
};

struct Packing {
    int bits; // per unit
    qsizetype units; // in a key
};
constexpr Packing kAscii { 7, 27 };
constexpr Packing kUtf16 { 16, 12 };

void prefetch(const void *address)
{
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    Q_UNUSED(address);
#endif
}

int compareText(QStringView a, QStringView b)
{
    // Case-sensitive QStringView comparison is by UTF-16 code units.
    return a.compare(b, Qt::CaseSensitive);
}

qsizetype commonLength(QStringView a, QStringView b)
{
    qsizetype same = 0;
    const qsizetype most = std::min(a.size(), b.size());
    while (same < most && a[same] == b[same])
        ++same;
    return same;
}

// False when a unit of the text's key window does not fit `packing`.
bool packText(Key &key, QStringView text, qsizetype from, Packing packing)
{
    const int perWord = 64 / packing.bits;
    const char16_t limit = packing.bits == 16 ? 0xFFFF : char16_t((1 << packing.bits) - 1);
    key.word[0] = key.word[1] = key.word[2] = 0;
    const qsizetype last = std::min(text.size(), from + packing.units);
    for (qsizetype at = from; at < last; ++at) {
        const char16_t unit = text[at].unicode();
        if (unit > limit)
            return false;
        const qsizetype u = at - from;
        key.word[u / perWord] |= quint64(unit) << (64 - packing.bits * (u % perWord + 1));
    }
    key.length = quint32(std::min<qsizetype>(text.size(), std::numeric_limits<quint32>::max()));
    return true;
}

// Below this the work is done on the calling thread alone.
constexpr size_t kSplitFrom = 40000;
constexpr size_t kParts = 4;

// The threads that order big listings, kept for the process's life. A thread's heap keeps
// the pages its last sort used; fresh threads (or the shared pool's, which come and go)
// fault theirs in anew, a few thousand pages that took a sort from 6 ms to 30.
QThreadPool &sortThreads()
{
    static QThreadPool *const pool = [] {
        auto *threads = new QThreadPool;
        threads->setMaxThreadCount(int(kParts));
        threads->setExpiryTimeout(-1);
        return threads;
    }();
    return *pool;
}

// Runs task(i) for every i in [0, count) at once. Each task is run by whoever claims it
// first, a sort thread or the caller once it is free, so a caller that is a sort thread
// itself never waits on the queue it holds up. A sort thread that comes to find nothing
// left touches only the shared counts, never the (by then gone) task.
template <typename Task> void atOnce(size_t count, const Task &task)
{
    struct Claims {
        explicit Claims(size_t count)
            : left(std::ptrdiff_t(count))
        {
        }
        std::atomic<size_t> next = 0;
        std::latch left;
    };
    const auto claims = std::make_shared<Claims>(count);
    const std::function<void()> claimAll = [claims, count, &task] {
        for (size_t i = claims->next++; i < count; i = claims->next++) {
            task(i);
            claims->left.count_down();
        }
    };
    for (size_t helper = 1; helper < count; ++helper)
        sortThreads().start([claims, count, claimAll] {
            if (claims->next.load() < count)
                claimAll();
        });
    claimAll();
    claims->left.wait();
}

// Runs f(part, begin, end) over `count` indexes: in kParts parts at once for a big listing,
// part p covering [count * p / kParts, count * (p + 1) / kParts), else as one part 0.
// Reading 100,000 items scattered over the heap waits on memory more than it computes;
// four cores wait together.
template <typename F> void inParts(size_t count, const F &f)
{
    if (count < kSplitFrom) {
        f(size_t(0), size_t(0), count);
        return;
    }
    atOnce(kParts, [&](size_t part) { f(part, count * part / kParts, count * (part + 1) / kParts); });
}

// Merges the runs of `width` keys of `from` pairwise into `to`, the earlier run's keys
// first among equals.
template <typename Less> void mergeRuns(const Key *from, Key *to, size_t size, size_t width, const Less &less)
{
    for (size_t first = 0; first < size; first += 2 * width) {
        const size_t middle = std::min(first + width, size), last = std::min(first + 2 * width, size);
        std::merge(from + first, from + middle, from + middle, from + last, to + first, less);
    }
}

// Stable: a key moves past those it is less than only.
template <typename Less> void insertionSort(Key *first, Key *last, const Less &less)
{
    for (Key *next = first + 1; next < last; ++next) {
        const Key key = *next;
        Key *at = next;
        for (; at > first && less(key, at[-1]); --at)
            *at = at[-1];
        *at = key;
    }
}

// Puts `size` keys in order through `spare`, room for as many: short runs in place, then
// merged pairwise from one to the other, an even number of times so that they end in place.
template <typename Less> void mergeSort(Key *keys, Key *spare, size_t size, const Less &less)
{
    size_t passes = 0;
    for (size_t width = 8; width < size; width *= 2)
        ++passes;
    const size_t run = passes % 2 ? 16 : 8;
    for (size_t first = 0; first < size; first += run)
        insertionSort(keys + first, keys + std::min(first + run, size), less);
    Key *from = keys;
    Key *to = spare;
    for (size_t width = run; width < size; width *= 2) {
        mergeRuns(from, to, size, width, less);
        std::swap(from, to);
    }
}

// The keys in order: the parts sorted at once and merged pairwise, the merges of one level
// at once, all through one spare array; equal keys stay as they came. Not std::stable_sort:
// it takes its buffers from the heap of each sort thread, which never gives its free end
// back, and a sort of 1,500,000 entries kept 40 MB that way for good. The spare array of so
// big a sort is a mapping of its own, gone when the sort is done.
template <typename Less> void sortKeys(std::vector<Key> &keys, const Less &less)
{
    const size_t size = keys.size();
    // Not set first: every key is written before it is read.
    const auto release = [](Key *block) { ::operator delete(block); };
    const std::unique_ptr<Key, decltype(release)> spare(
        static_cast<Key *>(::operator new(size * sizeof(Key))), release);
    if (size < kSplitFrom) {
        mergeSort(keys.data(), spare.get(), size, less);
        return;
    }
    static_assert((kParts & (kParts - 1)) == 0, "the parts are merged in pairs");
    inParts(size, [&](size_t, size_t begin, size_t end) {
        mergeSort(keys.data() + begin, spare.get() + begin, end - begin, less);
    });
    const auto at = [size](size_t part) { return size * part / kParts; };
    Key *from = keys.data();
    Key *to = spare.get();
    for (size_t width = 1; width < kParts; width *= 2) {
        atOnce(kParts / (2 * width), [&](size_t merge) {
            const size_t first = at(merge * 2 * width), middle = at(merge * 2 * width + width),
                         last = at((merge + 1) * 2 * width);
            std::merge(from + first, from + middle, from + middle, from + last, to + first, less);
        });
        std::swap(from, to);
    }
    if (from != keys.data())
        std::copy(from, from + size, keys.data());
}

} // namespace

void sortFileItems(FileItemList &items, std::optional<FileSort> sort, FileItemPtr leading)
{
    if (sort && sort->column == ColumnId::icon) {
        if (leading)
            items.prepend(std::move(leading));
        return;
    }
    const ColumnId column = sort ? sort->column : ColumnId::name;
    const bool bySize = column == ColumnId::size;
    const size_t count = size_t(items.size());
    // Read from several threads: never detached.
    const FileItemPtr *source = std::as_const(items).constData();
    // Views into the items' own strings, read by the sort threads only for texts alike in
    // their first units.
    std::vector<QStringView> texts(bySize ? 0 : count);
    std::vector<Key> keys(count);
    // A list shared with its caller (the rows a table shows) is not detached, which would
    // touch every entry's count once more, one after another: the one pass below takes the
    // references it needs while it reads the entries anyway.
    const bool shared = !items.isDetached();
    FileItemList owned(shared ? items.size() : 0);
    FileItemPtr *ownedEntries = shared ? owned.data() : nullptr;
    // One pass reads every item: its key from the text's start, and the prefix the part's
    // texts share. The items lie all over the heap; the next ones are asked for ahead, so
    // their memory arrives while this one is packed.
    std::vector<qsizetype> partShared(kParts, -1);
    std::atomic<bool> ascii = true;
    // Times are kept as fields, not text: each is written out once into a slot of its own,
    // for the one pass, the samples and the comparisons to read.
    const bool byTime = column == ColumnId::dateModified;
    std::vector<char16_t> timeTexts(byTime ? count * size_t(ModTimeText::kMaxPackedLength) : 0);
    const auto textAt = [&](size_t i) -> QStringView {
        const FileItem &item = *source[i];
        if (byTime)
            return item.ModTime.view(timeTexts.data() + i * size_t(ModTimeText::kMaxPackedLength));
        return column == ColumnId::type ? item.MimeType.text() : item.Name;
    };
    // The keys start past the prefix a few texts spread over the listing share (the day of
    // dates written in one day): packed again only if some other text leaves it sooner.
    constexpr qsizetype kSkipFrom = 8;
    qsizetype packedFrom = 0;
    if (!bySize && count > 0) {
        constexpr size_t kSamples = 16;
        QStringView sample = textAt(0);
        qsizetype common = sample.size();
        for (size_t k = 1; k <= kSamples && common > 0; ++k)
            common = commonLength(sample.first(common), textAt((count - 1) * k / kSamples));
        packedFrom = common >= kSkipFrom ? common : 0;
    }
    inParts(count, [&](size_t part, size_t begin, size_t end) {
        constexpr size_t kItemsAhead = 16;
        constexpr size_t kTextsAhead = 8;
        qsizetype partPrefix = -1;
        bool fits = true;
        for (size_t i = begin; i < end; ++i) {
            if (i + kItemsAhead < end)
                prefetch(source[i + kItemsAhead].get());
            if (!bySize && !byTime && i + kTextsAhead < end)
                prefetch(textAt(i + kTextsAhead).constData());
            const FileItem &item = *source[i];
            if (ownedEntries)
                ownedEntries[i] = source[i];
            Key &key = keys[i];
            key.index = quint32(i);
            key.isDir = item.IsDir;
            if (bySize) {
                key.word[0] = quint64(item.Size) ^ (quint64(1) << 63); // signed order as unsigned
                continue;
            }
            const QStringView text = textAt(i);
            texts[i] = text;
            partPrefix = partPrefix < 0 ? text.size() : commonLength(texts[begin].first(partPrefix), text);
            fits = fits && packText(keys[i], text, std::min(packedFrom, text.size()), kAscii);
        }
        partShared[part] = partPrefix;
        if (!fits)
            ascii = false;
    });
    qsizetype prefix = 0;
    Packing packing = kAscii;
    if (!bySize) {
        prefix = -1;
        for (size_t part = 0; part < kParts; ++part) {
            if (partShared[part] < 0)
                continue;
            // Part p's texts begin at its first index (part 0 alone for a small listing).
            const QStringView partText = texts[count * part / kParts].first(partShared[part]);
            prefix = prefix < 0 ? partText.size() : commonLength(texts[0].first(prefix), partText);
        }
        prefix = std::max<qsizetype>(prefix, 0);
        // Packed again where a text is no ASCII, or where the texts share less than the
        // samples did; a short shared prefix (names' "IMG_") costs less than a pass.
        if (!ascii)
            packing = kUtf16;
        if (!ascii || prefix < packedFrom) {
            if (prefix < kSkipFrom)
                prefix = 0;
            inParts(count, [&](size_t, size_t begin, size_t end) {
                for (size_t i = begin; i < end; ++i)
                    packText(keys[i], texts[i], prefix, packing);
            });
        } else {
            prefix = packedFrom;
        }
    }
    // A text no longer than this is whole in its key.
    const quint32 inKey = quint32(std::min<qsizetype>(prefix + packing.units, std::numeric_limits<quint32>::max()));

    const bool foldersFirst = !sort || column == ColumnId::type;
    const bool descending = sort && !sort->ascending;
    auto byColumn = [&](const Key &a, const Key &b) {
        if (foldersFirst && a.isDir != b.isDir)
            return a.isDir; // folders first in both directions
        const Key &x = descending ? b : a;
        const Key &y = descending ? a : b;
        for (int w = 0; w < 3; ++w)
            if (x.word[w] != y.word[w])
                return x.word[w] < y.word[w];
        if (bySize)
            return false;
        // Whole in their keys, equal units: the shorter is the other's prefix.
        if (x.length <= inKey && y.length <= inKey)
            return x.length < y.length;
        return compareText(texts[x.index], texts[y.index]) < 0;
    };
    sortKeys(keys, byColumn);

    // Moved, not copied: a copy of a shared pointer is an atomic write to its count, far
    // off in memory, for every entry, and another as the old list goes.
    FileItemList sorted(items.size() + (leading ? 1 : 0));
    FileItemPtr *from = shared ? owned.data() : items.data();
    FileItemPtr *to = sorted.data();
    if (leading)
        *to++ = std::move(leading);
    inParts(count, [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            to[i] = std::move(from[keys[i].index]);
    });
    items = std::move(sorted);
}

QCoro::Task<FileItemList> sortFileItemsOffThread(FileItemList items, std::optional<FileSort> sort, FileItemPtr leading)
{
    // Below this a sort takes well under a millisecond: the hop would cost more.
    constexpr qsizetype kOffThreadFrom = 5000;
    if (items.size() < kOffThreadFrom) {
        sortFileItems(items, sort, std::move(leading));
        co_return items;
    }
    auto promise = std::make_shared<QPromise<FileItemList>>();
    QFuture<FileItemList> future = promise->future();
    promise->start();
    sortThreads().start([promise, items = std::move(items), sort, leading]() mutable {
        sortFileItems(items, sort, std::move(leading));
        promise->addResult(std::move(items));
        promise->finish();
    });
    co_await qCoro(future).waitForFinished();
    // Taken out, not copied: a list still shared with the future is copied whole, entry by
    // entry, by the first change made to it.
    co_return future.takeResult();
}
