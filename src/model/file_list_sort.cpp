#include "model/file_list_sort.h"

#include <QFuture>
#include <QPromise>
#include <QStringView>
#include <QThreadPool>

#include <QCoroFuture>

#include <algorithm>
#include <limits>
#include <thread>
#include <vector>

namespace
{

// One entry's sort key, copied out of the item so the sort moves and compares a small flat
// array. A text key holds the text's first eight UTF-16 code units after the prefix every
// text shares, four to a word with the first unit highest, so two integer comparisons order
// nearly every pair; only texts alike in all those units are compared as texts. A size key
// is the size itself.
struct Key {
    quint64 hi = 0;
    quint64 lo = 0;
    quint32 index = 0;
    quint32 length = 0; // of the whole text
    bool isDir = false;
};

constexpr qsizetype kUnitsInKey = 8;

int compareText(QStringView a, QStringView b)
{
    // Case-sensitive QStringView comparison is by UTF-16 code units.
    return a.compare(b, Qt::CaseSensitive);
}

// The length of the prefix all `texts` share.
qsizetype sharedPrefix(const std::vector<QStringView> &texts)
{
    if (texts.empty())
        return 0;
    QStringView shared = texts.front();
    for (const QStringView text : texts) {
        qsizetype same = 0;
        const qsizetype most = std::min(shared.size(), text.size());
        while (same < most && shared[same] == text[same])
            ++same;
        shared.truncate(same);
        if (shared.isEmpty())
            break;
    }
    return shared.size();
}

void packText(Key &key, QStringView text, qsizetype from)
{
    quint64 words[2] = { 0, 0 };
    for (qsizetype u = 0; u < kUnitsInKey; ++u) {
        const qsizetype at = from + u;
        const quint64 unit = at < text.size() ? text[at].unicode() : 0;
        words[u / 4] |= unit << (16 * (3 - u % 4));
    }
    key.hi = words[0];
    key.lo = words[1];
    key.length = quint32(std::min<qsizetype>(text.size(), std::numeric_limits<quint32>::max()));
}

// A folder of 100,000 entries sorts in about 30 ms on one thread, on the GUI thread, at
// every listing and header click; four quarters sorted at once and merged take a third.
template <typename Less> void stableSortKeys(std::vector<Key> &keys, const Less &less)
{
    constexpr size_t kSplitFrom = 40000;
    if (keys.size() < kSplitFrom) {
        std::stable_sort(keys.begin(), keys.end(), less);
        return;
    }
    const auto at = [&keys](size_t quarter) { return keys.begin() + std::ptrdiff_t(keys.size() * quarter / 4); };
    {
        std::vector<std::jthread> sorters;
        for (size_t q = 1; q < 4; ++q)
            sorters.emplace_back([&, q] { std::stable_sort(at(q), at(q + 1), less); });
        std::stable_sort(at(0), at(1), less);
    }
    // Merging keeps the earlier run's entries first among equals, so the whole stays stable.
    {
        std::jthread second([&] { std::inplace_merge(at(2), at(3), at(4), less); });
        std::inplace_merge(at(0), at(1), at(2), less);
    }
    std::inplace_merge(at(0), at(2), at(4), less);
}

} // namespace

void sortFileItems(FileItemList &items, std::optional<FileSort> sort)
{
    if (sort && sort->column == ColumnId::icon)
        return;
    const ColumnId column = sort ? sort->column : ColumnId::name;
    const bool bySize = column == ColumnId::size;
    const size_t count = size_t(items.size());
    // Views into the items' own strings, read by the sort threads only for texts alike in
    // their first units.
    std::vector<QStringView> texts;
    if (!bySize) {
        texts.reserve(count);
        for (const FileItemPtr &item : std::as_const(items)) {
            switch (column) {
            case ColumnId::dateModified: texts.push_back(item->ModTime); break;
            case ColumnId::type: texts.push_back(item->MimeType); break;
            default: texts.push_back(item->Name); break;
            }
        }
    }
    const qsizetype shared = sharedPrefix(texts);
    // A text no longer than this is whole in its key.
    const quint32 inKey = quint32(std::min<qsizetype>(shared + kUnitsInKey, std::numeric_limits<quint32>::max()));
    std::vector<Key> keys(count);
    for (size_t i = 0; i < count; ++i) {
        Key &key = keys[i];
        key.index = quint32(i);
        key.isDir = items[qsizetype(i)]->IsDir;
        if (bySize)
            key.hi = quint64(items[qsizetype(i)]->Size) ^ (quint64(1) << 63); // signed order as unsigned
        else
            packText(key, texts[i], shared);
    }

    const bool foldersFirst = !sort || column == ColumnId::type;
    const bool descending = sort && !sort->ascending;
    auto byColumn = [&](const Key &a, const Key &b) {
        if (foldersFirst && a.isDir != b.isDir)
            return a.isDir; // folders first in both directions
        const Key &x = descending ? b : a;
        const Key &y = descending ? a : b;
        if (x.hi != y.hi)
            return x.hi < y.hi;
        if (x.lo != y.lo)
            return x.lo < y.lo;
        if (bySize)
            return false;
        // Whole in their keys, equal units: the shorter is the other's prefix.
        if (x.length <= inKey && y.length <= inKey)
            return x.length < y.length;
        return compareText(texts[x.index], texts[y.index]) < 0;
    };
    stableSortKeys(keys, byColumn);

    FileItemList sorted;
    sorted.reserve(items.size());
    for (const Key &key : keys)
        sorted.append(std::move(items[key.index]));
    items = std::move(sorted);
}

QCoro::Task<FileItemList> sortFileItemsOffThread(FileItemList items, std::optional<FileSort> sort)
{
    // Below this a sort takes well under a millisecond: the hop would cost more.
    constexpr qsizetype kOffThreadFrom = 5000;
    if (items.size() < kOffThreadFrom) {
        sortFileItems(items, sort);
        co_return items;
    }
    auto promise = std::make_shared<QPromise<FileItemList>>();
    QFuture<FileItemList> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, items = std::move(items), sort]() mutable {
        sortFileItems(items, sort);
        promise->addResult(std::move(items));
        promise->finish();
    });
    co_return co_await future;
}
