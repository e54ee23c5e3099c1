#include "view/explorer/explorer_actions.h"

#include "controller/provider/copy_paste_provider.h"
#include "view/explorer/explorer_command_target.h"

#include <QTimer>
#include <QWidget>

ExplorerActions &ExplorerActions::instance()
{
    static auto *actions = [] {
        auto *created = new ExplorerActions;
        connect(&CutCopyPaste::instance(), &CutCopyPaste::changed, created, [created] {
            if (CutCopyPaste::instance().state().hasRequest())
                created->scheduleRequest();
        });
        return created;
    }();
    return *actions;
}

void ExplorerActions::copySelectedItems(ExplorerCommandTarget &target)
{
    takeItems(target, false);
}

void ExplorerActions::cutSelectedItems(ExplorerCommandTarget &target)
{
    takeItems(target, true);
}

void ExplorerActions::takeItems(ExplorerCommandTarget &target, bool isCut)
{
    CutCopyPaste &clipboard = CutCopyPaste::instance();
    const FileItemList items = target.itemsToCopy();
    if (items.isEmpty())
        clipboard.clearItems();
    else
        clipboard.setItems(items, isCut);
}

void ExplorerActions::pasteItems(ExplorerCommandTarget &target)
{
    CutCopyPaste &clipboard = CutCopyPaste::instance();
    const auto &onDrop = target.commandCallbacks().onDrop;
    // Without a drop command nothing is pasted, so the clipboard keeps what the user copied.
    if (!clipboard.hasItems() || !onDrop)
        return;
    const FileItemList items = clipboard.items();
    const bool isCut = clipboard.isCut();
    onDrop(items, target.pasteTarget(), clipboard.ctrlKeyHeld(), true, isCut);
    clipboard.clearItems();
}

void ExplorerActions::addTarget(ExplorerCommandTarget *target)
{
    m_targets.append(target);
}

void ExplorerActions::removeTarget(ExplorerCommandTarget *target)
{
    m_targets.removeOne(target);
}

void ExplorerActions::pointerEntered(ExplorerCommandTarget *)
{
    if (CutCopyPaste::instance().state().hasRequest())
        scheduleRequest();
}

void ExplorerActions::scheduleRequest()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        carryOutRequest();
    });
}

ExplorerCommandTarget *ExplorerActions::targetUnderPointer() const
{
    for (ExplorerCommandTarget *target : m_targets)
        if (target->isPointerInside() && target->view()->isVisible())
            return target;
    return nullptr;
}

void ExplorerActions::carryOutRequest()
{
    CutCopyPaste &clipboard = CutCopyPaste::instance();
    const CopyCutPasteState request = clipboard.state();
    ExplorerCommandTarget *target = targetUnderPointer();
    if (!request.hasRequest() || !target)
        return;
    if (request.isCopyPressed || request.isCutPressed) {
        // With nothing selected the request is dropped and the clipboard stays as it was.
        if (target->itemsToCopy().isEmpty()) {
            clipboard.resetState();
            return;
        }
        if (request.isCopyPressed)
            copySelectedItems(*target);
        else
            cutSelectedItems(*target);
        clipboard.resetState();
        clipboard.setCopyWaiting();
    } else if (request.isPastePressed) {
        pasteItems(*target);
        clipboard.resetState();
    }
}
