#pragma once

#include <QObject>

// The keyboard's pending clipboard requests, carried out by the explorer view under the
// mouse pointer. Immutable: every change is a new record.
struct CopyCutPasteState {
    bool isCopyPressed = false;
    bool isCutPressed = false;
    bool isPastePressed = false;
    // A copy or cut was carried out and its items wait for a paste.
    bool isCopyWaiting = false;

    friend bool operator==(const CopyCutPasteState &, const CopyCutPasteState &) = default;
};

// The single owner of the current requests. Every publication notifies, even when the
// flags are unchanged: a second Ctrl+C must reach the views again.
class CopyCutPasteStateNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    CopyCutPasteState value() const { return m_value; }
    void setCopyPressed();
    void setCutPressed();
    void setPastePressed();
    void setCopyWaiting();
    void resetState();

Q_SIGNALS:
    void changed();

private:
    void publish(CopyCutPasteState next);
    CopyCutPasteState m_value;
};

CopyCutPasteStateNotifier &copyCutPasteStateProvider();
