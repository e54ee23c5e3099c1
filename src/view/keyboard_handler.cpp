#include "view/keyboard_handler.h"

#include "controller/provider/copy_paste_provider.h"
#include "controller/provider/ctrl_cmd_keydown_provider.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// While text is edited, Ctrl+C, X and V belong to the text, never to the files.
bool textFieldHasFocus()
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return false;
    if (qobject_cast<QLineEdit *>(focus) || qobject_cast<QAbstractSpinBox *>(focus))
        return true;
    if (auto *text = qobject_cast<QTextEdit *>(focus))
        return !text->isReadOnly() || text->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard);
    if (auto *plain = qobject_cast<QPlainTextEdit *>(focus))
        return !plain->isReadOnly() || plain->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard);
    if (auto *combo = qobject_cast<QComboBox *>(focus))
        return combo->isEditable();
    return false;
}

} // namespace

KeyboardHandler::KeyboardHandler(std::function<void()> closeWindow, std::function<void()> clearClipboard,
                                 QObject *parent)
    : QObject(parent), m_closeWindow(std::move(closeWindow)), m_clearClipboard(std::move(clearClipboard))
{
}

void KeyboardHandler::install() { qApp->installEventFilter(this); }

void KeyboardHandler::uninstall() { qApp->removeEventFilter(this); }

bool KeyboardHandler::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // The application filter sees each key once per receiver it travels to; only the
        // first delivery, to the focus object, counts.
        if (QObject *focus = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::focusObject();
            focus ? watched == focus : watched->isWindowType())
            onKeyEvent(static_cast<QKeyEvent *>(event));
        break;
    case QEvent::ApplicationDeactivate:
    case QEvent::WindowDeactivate:
        // A Ctrl released in another window never reaches us: forget what is held.
        releaseModifiers();
        break;
    default:
        break;
    }
    return false;
}

void KeyboardHandler::releaseModifiers()
{
    ctrlKeyHeld = false;
    shiftKeyHeld = false;
    ctrlKeyDownProvider().setValue(false);
    shiftKeyDownProvider().setValue(false);
}

bool KeyboardHandler::onKeyEvent(QKeyEvent *event)
{
    const bool isPress = event->type() == QEvent::KeyPress;
    const bool shortcutModifier = ctrlKeyDownProvider().value() || cmdKeyDownProvider().value();
    if (event->isAutoRepeat() || (!isPress && event->type() != QEvent::KeyRelease))
        return false;

    const int key = event->key();
    if (key == Qt::Key_Control) {
        ctrlKeyHeld = isPress;
        ctrlKeyDownProvider().setValue(isPress);
    } else if (key == Qt::Key_Shift) {
        shiftKeyHeld = isPress;
        shiftKeyDownProvider().setValue(isPress);
    }
    if (!isPress)
        return false;

    auto &requests = copyCutPasteStateProvider();
    if ((key == Qt::Key_C || key == Qt::Key_X || key == Qt::Key_V) && shortcutModifier) {
        if (!textFieldHasFocus()) {
            requests.resetState();
            if (key == Qt::Key_C)
                requests.setCopyPressed();
            else if (key == Qt::Key_X)
                requests.setCutPressed();
            else
                requests.setPastePressed();
        }
    } else if (key == Qt::Key_Escape) {
        if (m_clearClipboard)
            m_clearClipboard();
        requests.resetState();
    }
    if (ctrlKeyDownProvider().value() && key == Qt::Key_W && m_closeWindow)
        m_closeWindow();
    return false;
}
