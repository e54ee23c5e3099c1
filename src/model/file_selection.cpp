/*
 * Keeps an ordered list and a map of slots in step: add appends and records the slot, while remove
 * drops the map entry at once but may leave a null in the list. items() needs a dense list and
 * goes through compact first; first() just skips the nulls.
 */
#include "model/file_selection.h"

bool FileSelection::add(const FileItemPtr &item)
{
    if (!item || m_members.contains(item.get()))
        return false;
    m_members.insert(item.get(), m_order.size());
    m_order.append(item);
    return true;
}

bool FileSelection::remove(const FileItemPtr &item)
{
    const auto it = item ? m_members.constFind(item.get()) : m_members.constEnd();
    if (it == m_members.constEnd())
        return false;
    const qsizetype slot = it.value();
    m_members.erase(it);
    // Taking an entry out of the middle of a big selection would move the rest: leave a hole.
    if (slot == m_order.size() - 1) {
        m_order.removeLast();
    } else {
        m_order[slot].reset();
        ++m_holes;
    }
    // Waiting for more than 64 holes and more than half the list keeps removals cheap on average:
    // with 200 slots it compacts at the 101st hole.
    if (m_holes > 64 && m_holes > m_order.size() / 2)
        compact();
    return true;
}

void FileSelection::clear()
{
    m_members.clear();
    m_order.clear();
    m_holes = 0;
}

void FileSelection::reserve(qsizetype size)
{
    m_members.reserve(size);
    m_order.reserve(size);
}

void FileSelection::assign(const FileItemList &items)
{
    clear();
    m_members.reserve(items.size());
    m_order.reserve(items.size());
    for (const FileItemPtr &item : items)
        add(item);
}

FileItemList FileSelection::items() const
{
    compact();
    return m_order;
}

FileItemPtr FileSelection::first() const
{
    for (const FileItemPtr &item : m_order)
        if (item)
            return item;
    return nullptr;
}

void FileSelection::compact() const
{
    if (m_holes == 0)
        return;
    m_order.removeIf([](const FileItemPtr &item) { return !item; });
    m_holes = 0;
    // Squeezing moves entries forward, so the recorded slots are rewritten; a stale one would make
    // remove empty another entry's place.
    for (qsizetype i = 0; i < m_order.size(); ++i)
        m_members[m_order[i].get()] = i;
}
