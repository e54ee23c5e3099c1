#pragma once

#include "model/file_item.h"

#include <QObject>

// The folder that an in-window drag currently hovers and that accepts the drop, or none.
// The drop targets of the file table and the folder tree set and clear it; the floating
// drag label reads it. A completed drop leaves it as it was.
class DragTargetNotifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    FileItemPtr value() const { return m_value; }
    // Notifies on every report, also of the same target: the drag label starts on a folder
    // of its own and must learn that the first target it meets refuses.
    void set(FileItemPtr target);
    void clear() { set(nullptr); }

Q_SIGNALS:
    void changed();

private:
    FileItemPtr m_value;
};

// The process's one holder; created on first use.
DragTargetNotifier &dragTargetProvider();
