#pragma once

#include "model/file_item.h"

#include <QObject>

// The keyboard's pending clipboard requests, carried out by the explorer view under the
// mouse pointer. Immutable: every change is a new record.
struct CopyCutPasteState {
    bool isCopyPressed = false;
    bool isCutPressed = false;
    bool isPastePressed = false;
    // A copy or cut was carried out and its items wait for a paste.
    bool isCopyWaiting = false;

    bool hasRequest() const { return isCopyPressed || isCutPressed || isPastePressed; }
    friend bool operator==(const CopyCutPasteState &, const CopyCutPasteState &) = default;
};

// The explorer clipboard of this window process and the keyboard's part in it: the items
// last copied or cut and whether a paste moves them, the pending copy, cut and paste
// requests, and the held Ctrl key (clicks take their modifiers from the click itself). The window's key handler writes
// the requests and the keys; the explorer's commands carry the requests out and fill the clipboard.
class CutCopyPaste : public QObject
{
    Q_OBJECT
public:
    static CutCopyPaste &instance();

    // The clipboard; every writer replaces the list whole.
    const FileItemList &items() const { return m_items; }
    bool isCut() const { return m_isCut; }
    bool hasItems() const { return !m_items.isEmpty(); }
    void copyItem(const FileItemPtr &item);
    void cutItem(const FileItemPtr &item);
    // The explorer's whole selection at once.
    void setItems(FileItemList items, bool isCut);
    // Empties the list; isCut keeps its value.
    void clearItems();
    // Writes each item's Path to the application log at debug level.
    void toStringItems() const;

    // The requests. Every publication notifies, even when the flags are unchanged: a second
    // Ctrl+C must reach the views again.
    CopyCutPasteState state() const { return m_state; }
    void setCopyPressed();
    void setCutPressed();
    void setPastePressed();
    void setCopyWaiting();
    void resetState();

    // Whether a Ctrl key (either one) is held; heldKeysChanged() only on a change.
    bool ctrlKeyHeld() const { return m_ctrlKeyHeld; }
    void setCtrlKeyHeld(bool held);

Q_SIGNALS:
    // The requests or the clipboard changed.
    void changed();
    void heldKeysChanged();

private:
    using QObject::QObject;
    void publish(CopyCutPasteState next);
    // The requests as they stand with `flag` set as well.
    void publishWith(bool CopyCutPasteState::*flag);

    FileItemList m_items;
    bool m_isCut = false;
    CopyCutPasteState m_state;
    bool m_ctrlKeyHeld = false;
};
