#include "model/file_list_sort.h"

#include <QStringView>

#include <algorithm>
#include <vector>

namespace
{

// One entry's sort key, copied out of the item so the sort touches one flat array.
struct Key {
    QStringView text; // Name, ModTime or MimeType; views into the items' own strings
    qint64 size = 0;
    bool isDir = false;
    qsizetype index = 0;
};

int compareText(QStringView a, QStringView b)
{
    // Case-sensitive QStringView comparison is by UTF-16 code units.
    return a.compare(b, Qt::CaseSensitive);
}

} // namespace

void sortFileItems(FileItemList &items, std::optional<FileSort> sort)
{
    if (sort && sort->column == ColumnId::icon)
        return;
    std::vector<Key> keys;
    keys.reserve(size_t(items.size()));
    const ColumnId column = sort ? sort->column : ColumnId::name;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const FileItem &item = *items[i];
        Key key;
        key.index = i;
        key.isDir = item.IsDir;
        key.size = item.Size;
        switch (column) {
        case ColumnId::dateModified: key.text = item.ModTime; break;
        case ColumnId::type: key.text = item.MimeType; break;
        default: key.text = item.Name; break;
        }
        keys.push_back(key);
    }

    const bool descending = sort && !sort->ascending;
    auto byColumn = [&](const Key &a, const Key &b) {
        if (!sort || column == ColumnId::type) {
            if (a.isDir != b.isDir)
                return a.isDir; // folders first in both directions
        }
        const Key &x = descending ? b : a;
        const Key &y = descending ? a : b;
        if (column == ColumnId::size)
            return x.size < y.size;
        return compareText(x.text, y.text) < 0;
    };
    std::stable_sort(keys.begin(), keys.end(), byColumn);

    FileItemList sorted;
    sorted.reserve(items.size());
    for (const Key &key : keys)
        sorted.append(std::move(items[key.index]));
    items = std::move(sorted);
}
