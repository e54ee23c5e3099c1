#pragma once

#include <QList>
#include <QObject>

class ExplorerCommandTarget;

// The one handler of the explorer's commands in this window process, shared by every
// table and tree of every pane: it carries out the keyboard's copy, cut and paste requests
// on the view under the pointer, in the frame after the one in which the request came. A
// request that finds the pointer over no view waits for the next view the pointer enters.
// Every table and tree registers itself as a target (ExplorerCommandTarget does).
class ExplorerActions : public QObject
{
    Q_OBJECT
public:
    static ExplorerActions &instance();

    // The commands on one target, whatever the pointer does.
    // Copy and cut replace the clipboard with the target's items (empty it when it has none).
    void copySelectedItems(ExplorerCommandTarget &target);
    void cutSelectedItems(ExplorerCommandTarget &target);
    // Hands the clipboard to the target's drop command as a keyboard paste and empties it;
    // nothing (the clipboard kept) when it is empty or the target has no drop command.
    void pasteItems(ExplorerCommandTarget &target);

    void addTarget(ExplorerCommandTarget *target);
    void removeTarget(ExplorerCommandTarget *target);
    void pointerEntered(ExplorerCommandTarget *target);

private:
    using QObject::QObject;
    void takeItems(ExplorerCommandTarget &target, bool isCut);
    void scheduleRequest();
    void carryOutRequest();
    ExplorerCommandTarget *targetUnderPointer() const;

    QList<ExplorerCommandTarget *> m_targets;
    bool m_scheduled = false;
};
