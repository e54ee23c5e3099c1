#pragma once

#include "model/file_item.h"

#include <QWidget>

class QLabel;

// The floating label of an in-window drag: "Copy to" or "Move to" and the hovered folder
// that accepts the drop, or "Cannot drop here". It follows the drag target holder and the
// Ctrl key and switches the moment either changes. A child of the window the drag is over,
// transparent for input: no window of its own, so the platform's drag never takes it for
// the target under the pointer (explorerDrag places it).
class DragFeedback : public QWidget
{
    Q_OBJECT
public:
    // `dragged`: the grabbed row or node; `initialTarget`: the folder shown until a target
    // reports (a table's listed folder, or the grabbed node itself).
    DragFeedback(FileItemPtr dragged, FileItemPtr initialTarget, bool ctrlKeyHeld, QWidget *parent = nullptr);

    bool isControlKeyPressed() const { return m_controlKeyPressed; }
    FileItemPtr dragTarget() const { return m_dragTarget; }
    void setControlKeyPressed(bool pressed);
    void setDragTarget(FileItemPtr target);
    // "Copy to box", "Move to box" or "Cannot drop here", as shown.
    QString shownText() const;
    bool showsCopy() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();

    FileItemPtr m_dragged;
    FileItemPtr m_dragTarget;
    bool m_controlKeyPressed;
    QLabel *m_operationIcon;
    QLabel *m_operationText;
    QLabel *m_folderIcon;
    QLabel *m_targetText;
};
