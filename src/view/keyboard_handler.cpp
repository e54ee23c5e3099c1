#include "view/keyboard_handler.h"

#include "controller/provider/cut_copy_paste.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace
{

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

KeyboardHandler::KeyboardHandler(std::function<void()> closeWindow, QObject *parent)
    : QObject(parent)
    , m_closeWindow(std::move(closeWindow))
{
}

void KeyboardHandler::install()
{
    qApp->installEventFilter(this);
}

void KeyboardHandler::uninstall()
{
    qApp->removeEventFilter(this);
}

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
    default: break;
    }
    return false;
}

void KeyboardHandler::releaseModifiers()
{
    CutCopyPaste::instance().setCtrlKeyHeld(false);
}

bool KeyboardHandler::onKeyEvent(QKeyEvent *event)
{
    CutCopyPaste &clipboard = CutCopyPaste::instance();
    const bool isPress = event->type() == QEvent::KeyPress;
    // Ctrl as held before this event; the Command key never counts.
    const bool shortcutModifier = clipboard.ctrlKeyHeld();
    if (event->isAutoRepeat() || (!isPress && event->type() != QEvent::KeyRelease))
        return false;

    const int key = event->key();
    if (key == Qt::Key_Control)
        clipboard.setCtrlKeyHeld(isPress);
    if (!isPress)
        return false;

    if ((key == Qt::Key_C || key == Qt::Key_X || key == Qt::Key_V) && shortcutModifier) {
        if (!textFieldHasFocus()) {
            clipboard.resetState();
            if (key == Qt::Key_C)
                clipboard.setCopyPressed();
            else if (key == Qt::Key_X)
                clipboard.setCutPressed();
            else
                clipboard.setPastePressed();
        }
    } else if (key == Qt::Key_Escape) {
        clipboard.clearItems();
        clipboard.resetState();
    }
    if (clipboard.ctrlKeyHeld() && key == Qt::Key_W && m_closeWindow)
        m_closeWindow();
    return false;
}
