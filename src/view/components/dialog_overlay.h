#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <QCoroTask>

class QAbstractButton;
class QSize;

// Hands a dialog's result to whoever awaits it, from the event loop, after the dialog's own
// event handling has returned; it outlives the dialog until it has delivered.
class DialogCompletion : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void done(const QVariant &result);
};

// A modal dialog drawn inside one window: a shaded layer over the whole window that holds the
// dialog body, swallows the pointer for the widgets below and keeps Tab inside the body.
// Escape always closes it, with the dismiss result; a click on the shade outside the body
// closes it too when the dialog is barrier-dismissible. Enter presses the focused button, or
// else the default button: the one set, or the last of a CustomDialog's action row (its
// affirmative action; a dismissing one stands first).
class DialogOverlay : public QWidget
{
    Q_OBJECT
public:
    enum class Placement {
        centered, // the body at its size hint, in the middle of the window
        fill, // the body covers the window and places its own content (DraggableDialog)
    };
    struct Options {
        bool barrierDismissible = true;
        QVariant dismissResult = false;
        Placement placement = Placement::centered;
    };

    // Opens `body` over the window of `context`; the overlay owns the body from now on. Returns
    // null (and deletes the body) when there is no window to open on.
    static DialogOverlay *open(QWidget *context, QWidget *body, Options options);
    static DialogOverlay *open(QWidget *context, QWidget *body) { return open(context, body, Options {}); }

    ~DialogOverlay() override;

    QWidget *body() const { return m_body; }
    const Options &options() const { return m_options; }
    bool isFinished() const { return m_finished; }

    // Also gives it the focus.
    void setDefaultButton(QAbstractButton *button);
    // The button Enter presses when no button has the focus; null when there is none.
    QAbstractButton *defaultButton() const;

    // Closes the dialog with `result`; later calls do nothing.
    void finish(const QVariant &result);
    void dismiss() { finish(m_options.dismissResult); }

    // Resumes from the event loop once the dialog is closed (or destroyed: then with the dismiss
    // result); for a dialog already closed, its result at once.
    static QCoro::Task<QVariant> result(QPointer<DialogOverlay> overlay);

    // The overlays open on `window`, innermost last.
    static QList<DialogOverlay *> openOn(const QWidget *window);

Q_SIGNALS:
    void finished(const QVariant &result);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    DialogOverlay(QWidget *window, QWidget *body, Options options);
    void layoutBody();
    void deliver(const QVariant &result);

    QWidget *m_body;
    Options m_options;
    bool m_finished = false;
    QVariant m_result;
    QPointer<DialogCompletion> m_completion;
    QPointer<QWidget> m_previousFocus; // gets the focus back when the dialog closes
    QPointer<QAbstractButton> m_defaultButton;
};

// The window that dialogs raised without a window of their own open on: the main page sets it
// (its scaffold); without one, the active window or else the first visible top-level window.
QWidget *scaffoldWindow();
void setScaffoldWindow(QWidget *window);
