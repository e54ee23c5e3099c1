/*
 * Holds the copied or cut items beside the pending keyboard requests. Both halves announce through
 * the same changed(), so the signal alone does not tell which one moved; clearItems() leaves the
 * requests standing, and resetState() leaves the items.
 */
#include "controller/provider/cut_copy_paste.h"

#include "util/app_log.h"

CutCopyPaste &CutCopyPaste::instance()
{
    static auto *holder = new CutCopyPaste;
    return *holder;
}

void CutCopyPaste::copyItem(const FileItemPtr &item)
{
    setItems({ item }, false);
}

void CutCopyPaste::cutItem(const FileItemPtr &item)
{
    setItems({ item }, true);
}

void CutCopyPaste::setItems(FileItemList items, bool isCut)
{
    // Both fields are set before the signal, so a directly connected slot never pairs new items
    // with the old cut mark.
    m_isCut = isCut;
    m_items = std::move(items);
    Q_EMIT changed();
}

void CutCopyPaste::clearItems()
{
    m_items = {};
    Q_EMIT changed();
}

void CutCopyPaste::toStringItems() const
{
    for (const FileItemPtr &item : m_items)
        appLogDebug(item->Path);
}

void CutCopyPaste::publish(CopyCutPasteState next)
{
    m_state = next;
    Q_EMIT changed();
}

void CutCopyPaste::publishWith(bool CopyCutPasteState::*flag)
{
    CopyCutPasteState next = m_state;
    // Flags accumulate: a paste requested while isCopyWaiting is set publishes both as true.
    next.*flag = true;
    publish(next);
}

void CutCopyPaste::setCopyPressed()
{
    publishWith(&CopyCutPasteState::isCopyPressed);
}

void CutCopyPaste::setCutPressed()
{
    publishWith(&CopyCutPasteState::isCutPressed);
}

void CutCopyPaste::setPastePressed()
{
    publishWith(&CopyCutPasteState::isPastePressed);
}

void CutCopyPaste::setCopyWaiting()
{
    publishWith(&CopyCutPasteState::isCopyWaiting);
}

void CutCopyPaste::resetState()
{
    publish({});
}

void CutCopyPaste::setCtrlKeyHeld(bool held)
{
    if (m_ctrlKeyHeld == held)
        return;
    m_ctrlKeyHeld = held;
    Q_EMIT heldKeysChanged();
}
