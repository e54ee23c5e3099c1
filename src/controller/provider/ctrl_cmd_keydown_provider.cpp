/*
 * Hands out one process-wide notifier per modifier key and defines two plain flags beside them;
 * setValue() does not touch those flags, so neither follows the other.
 */
#include "controller/provider/ctrl_cmd_keydown_provider.h"

bool ctrlKeyHeld = false;
bool shiftKeyHeld = false;

void KeyDownNotifier::setValue(bool value)
{
    if (m_value == value)
        return;
    m_value = value;
    Q_EMIT changed();
}

CtrlKeyDownNotifier &ctrlKeyDownProvider()
{
    static auto *holder = new CtrlKeyDownNotifier;
    return *holder;
}

ShiftKeyDownNotifier &shiftKeyDownProvider()
{
    static auto *holder = new ShiftKeyDownNotifier;
    return *holder;
}

CmdKeyDownNotifier &cmdKeyDownProvider()
{
    static auto *holder = new CmdKeyDownNotifier;
    return *holder;
}
