#pragma once

#include "model/file_item.h"

#include <QHash>

// The file table's selection: the selected entries in the order they were added, with
// membership by identity. contains, add and remove are O(1) on average (a removal leaves a
// hole in the order, squeezed out lazily); items() is O(n).
class FileSelection
{
public:
    bool contains(const FileItemPtr &item) const { return item && m_members.contains(item.get()); }
    bool contains(const FileItem *item) const { return m_members.contains(item); }
    qsizetype size() const { return m_members.size(); }
    bool isEmpty() const { return m_members.isEmpty(); }

    // Appends when absent; false when it was already selected.
    bool add(const FileItemPtr &item);
    // False when it was not selected.
    bool remove(const FileItemPtr &item);
    void clear();
    void reserve(qsizetype size);
    // Replaces the whole selection with `items` in their order (duplicates once).
    void assign(const FileItemList &items);

    // The selected entries in selection order.
    FileItemList items() const;
    // The first selected entry, or null.
    FileItemPtr first() const;

private:
    void compact() const;

    mutable FileItemList m_order; // null slots: removed entries
    mutable qsizetype m_holes = 0;
    mutable QHash<const FileItem *, qsizetype> m_members; // item to its slot in m_order
};
