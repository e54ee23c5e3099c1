/*
 * The new target is stored before the signal, so slots can read it through value().
 */
#include "controller/provider/drag_target_notifier.h"

void DragTargetNotifier::set(FileItemPtr target)
{
    m_value = std::move(target);
    Q_EMIT changed();
}

DragTargetNotifier &dragTargetProvider()
{
    static auto *holder = new DragTargetNotifier;
    return *holder;
}
