/*
 * Keeps the pending clipboard flags as one record: each setter copies it, raises one flag and
 * publishes the copy, so requests add up until resetState() publishes an all-false record.
 */
#include "controller/provider/copy_paste_provider.h"

void CopyCutPasteStateNotifier::publish(CopyCutPasteState next)
{
    // Stored before the signal, so a directly connected slot that reads value() sees the new
    // flags.
    m_value = next;
    Q_EMIT changed();
}

void CopyCutPasteStateNotifier::setCopyPressed()
{
    auto next = m_value;
    next.isCopyPressed = true;
    publish(next);
}

void CopyCutPasteStateNotifier::setCutPressed()
{
    auto next = m_value;
    next.isCutPressed = true;
    publish(next);
}

void CopyCutPasteStateNotifier::setPastePressed()
{
    auto next = m_value;
    next.isPastePressed = true;
    publish(next);
}

void CopyCutPasteStateNotifier::setCopyWaiting()
{
    auto next = m_value;
    next.isCopyWaiting = true;
    publish(next);
}

void CopyCutPasteStateNotifier::resetState() { publish({}); }

CopyCutPasteStateNotifier &copyCutPasteStateProvider()
{
    static auto *holder = new CopyCutPasteStateNotifier;
    return *holder;
}
