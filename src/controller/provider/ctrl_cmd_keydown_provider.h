#pragma once

#include <QObject>

// Process-wide held-modifier flags, written only by the window's key handler and read
// directly by the explorer's clicks, drops and pastes.
extern bool ctrlKeyHeld;
extern bool shiftKeyHeld;

// One boolean that widgets watch (the explorer's drag label redraws with Ctrl).
// changed() fires only when the value really changes.
class KeyDownNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool value() const { return m_value; }
    void setValue(bool value);

Q_SIGNALS:
    void changed();

private:
    bool m_value = false;
};

class CtrlKeyDownNotifier : public KeyDownNotifier {
    Q_OBJECT
public:
    using KeyDownNotifier::KeyDownNotifier;
};

class ShiftKeyDownNotifier : public KeyDownNotifier {
    Q_OBJECT
public:
    using KeyDownNotifier::KeyDownNotifier;
};

// No key sets it: the Command key never acts as the shortcut modifier here.
class CmdKeyDownNotifier : public KeyDownNotifier {
    Q_OBJECT
public:
    using KeyDownNotifier::KeyDownNotifier;
};

CtrlKeyDownNotifier &ctrlKeyDownProvider();
ShiftKeyDownNotifier &shiftKeyDownProvider();
CmdKeyDownNotifier &cmdKeyDownProvider();
