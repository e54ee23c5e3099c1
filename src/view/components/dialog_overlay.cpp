/*
 * Places a dialog body on a shaded child widget of a window and carries its result to signal
 * listeners and to coroutines. open() picks the window and builds the overlay, which watches the
 * window's resizes to keep covering it. Closing goes through finish(), or through the destructor
 * when finish() never ran; both call deliver(), which posts the result to a separate completion
 * object. result() waits on that object and not on the overlay, so an awaiter can still resume
 * after the overlay is deleted.
 */
#include "view/components/dialog_overlay.h"

#include "view/components/custom_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

#include <QCoroSignal>

namespace
{

QPointer<QWidget> &scaffold()
{
    // The guarded pointer turns null when the window is destroyed, and scaffoldWindow() then goes
    // on to its fallbacks.
    static QPointer<QWidget> window;
    return window;
}

} // namespace

DialogOverlay *DialogOverlay::open(QWidget *context, QWidget *body, Options options)
{
    QWidget *window = context ? context->window() : scaffoldWindow();
    if (!window) {
        // No overlay will own the body, so it is deleted here; a caller must check for null before
        // touching the body or a widget inside it.
        delete body;
        return nullptr;
    }
    return new DialogOverlay(window, body, std::move(options));
}

DialogOverlay::DialogOverlay(QWidget *window, QWidget *body, Options options)
    : QWidget(window)
    , m_body(body)
    , m_options(std::move(options))
    , m_completion(new DialogCompletion)
{
    setObjectName(QStringLiteral("DialogOverlay"));
    // Must be read before the focus moves below, or finish() would hand it back to the wrong
    // widget.
    m_previousFocus = QApplication::focusWidget();
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    m_body->setParent(this);
    // A child widget is not resized along with its parent, so eventFilter() follows the window's
    // size.
    window->installEventFilter(this);
    setGeometry(window->rect());
    layoutBody();
    show();
    raise();
    m_body->show();
    // Enter goes to the default button; the focus starts there, so that Tab and Enter agree.
    if (QAbstractButton *button = defaultButton(); button && button->isEnabled()) {
        button->setFocus(Qt::PopupFocusReason);
        return;
    }
    QWidget *first = m_body->nextInFocusChain();
    bool focused = false;
    // The focus chain is a ring; the walk ends at the first widget outside the body, so it cannot
    // run on into the window's own controls.
    for (QWidget *w = first; w && w != this && m_body->isAncestorOf(w); w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus && w->isEnabled()) {
            w->setFocus(Qt::PopupFocusReason);
            focused = true;
            break;
        }
    }
    // With nothing to focus in the body, the overlay takes the focus itself, so that Escape and
    // Enter still reach keyPressEvent().
    if (!focused)
        setFocus(Qt::PopupFocusReason);
}

DialogOverlay::~DialogOverlay()
{
    // Destroyed without finish(), for example together with its window: an awaiter still gets an
    // answer, but finished() is not emitted.
    if (!m_finished)
        deliver(m_options.dismissResult);
}

void DialogOverlay::finish(const QVariant &result)
{
    if (m_finished)
        return;
    // Set before the steps below, so that a finish() called again from one of them returns at
    // once.
    m_finished = true;
    hide();
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    deliver(result);
    if (m_previousFocus)
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    // Listeners run while the overlay still exists. The deletion is deferred because finish() is
    // often called from the click of a button inside the body.
    Q_EMIT finished(result);
    deleteLater();
}

void DialogOverlay::deliver(const QVariant &result)
{
    m_finished = true;
    m_result = result;
    if (!m_completion)
        return;
    // The lambdas hold the completion by guarded pointer and never the overlay, which may be gone
    // when they run.
    QPointer<DialogCompletion> completion = m_completion;
    QMetaObject::invokeMethod(
        completion.data(),
        [completion, result] {
            Q_EMIT completion->done(result);
            // An awaiter resumes through a queued call on the completion: deleting it at the
            // next flush of deferred deletes (qWait, a nested loop) would drop that call and
            // leave the awaiter suspended for good. Queued behind it, the deletion comes after.
            QMetaObject::invokeMethod(
                completion.data(), [completion] { completion->deleteLater(); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    // From here on result() returns m_result directly, and a second deliver() would post nothing.
    m_completion = nullptr;
}

QCoro::Task<QVariant> DialogOverlay::result(QPointer<DialogOverlay> overlay)
{
    // A null overlay gives an invalid QVariant, which toBool() reads as false.
    if (!overlay || !overlay->m_completion)
        co_return overlay ? overlay->m_result : QVariant();
    QPointer<DialogCompletion> completion = overlay->m_completion;
    co_return co_await qCoro(completion.data(), &DialogCompletion::done);
}

QList<DialogOverlay *> DialogOverlay::openOn(const QWidget *window)
{
    QList<DialogOverlay *> open;
    for (DialogOverlay *overlay : window->findChildren<DialogOverlay *>(Qt::FindDirectChildrenOnly)) {
        // A finished overlay stays a child of the window until its deferred deletion, so it has to
        // be filtered out.
        if (!overlay->isFinished())
            open.append(overlay);
    }
    return open;
}

void DialogOverlay::layoutBody()
{
    if (m_options.placement == Placement::fill) {
        m_body->setGeometry(rect());
        return;
    }
    const QSize hint = m_body->sizeHint().expandedTo(m_body->minimumSizeHint());
    // Leaves 24 pixels free on each side, but the body's minimum size wins over that. In an
    // 800x600 window a hint of 900x300 is cut to 752x300 and placed at (24, 150); with a minimum
    // width of 780 it becomes 780 wide and starts at x = 10.
    const QSize size = hint.boundedTo(this->size() - QSize(48, 48)).expandedTo(m_body->minimumSize());
    m_body->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

void DialogOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(0x8A000000));
}

void DialogOverlay::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // A filling body covers the whole window, so its geometry tells nothing; a press that arrives
    // here is one the body ignored, as DraggableDialog does beside its child.
    const bool outside = m_options.placement == Placement::fill || !m_body->geometry().contains(event->pos());
    if (outside && m_options.barrierDismissible)
        dismiss();
}

void DialogOverlay::setDefaultButton(QAbstractButton *button)
{
    m_defaultButton = button;
    if (button && button->isEnabled() && m_body->isAncestorOf(button))
        button->setFocus(Qt::PopupFocusReason);
}

QAbstractButton *DialogOverlay::defaultButton() const
{
    if (m_defaultButton)
        return m_defaultButton;
    auto *dialog = qobject_cast<CustomDialog *>(m_body);
    if (!dialog)
        return nullptr;
    const QList<QWidget *> actions = dialog->actions();
    // Searched from the end: showConfirmDialog() puts cancel in front, so its proceed button is
    // found first.
    for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
        if (auto *button = qobject_cast<QAbstractButton *>(*it))
            return button;
    }
    return nullptr;
}

void DialogOverlay::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    // Enter reaches the overlay when the focused widget did not take it (a text field, a
    // button that is no default one).
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !(event->modifiers() & ~Qt::KeypadModifier)) {
        // A focused push button is pressed; a check box is not ticked by Enter.
        auto *focused = qobject_cast<QAbstractButton *>(window()->focusWidget());
        const bool pressFocused = focused && !focused->isCheckable() && m_body->isAncestorOf(focused);
        QAbstractButton *target = pressFocused ? focused : defaultButton();
        if (target && target->isEnabled() && target->isVisibleTo(this))
            target->click();
        event->accept();
        return;
    }
    // Nothing typed in a dialog reaches the widgets under it.
    event->accept();
}

bool DialogOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        layoutBody();
    }
    return QWidget::eventFilter(watched, event);
}

bool DialogOverlay::event(QEvent *event)
{
    // The body's size hint changed (its layout asked its parent for room).
    if (event->type() == QEvent::LayoutRequest)
        layoutBody();
    return QWidget::event(event);
}

bool DialogOverlay::focusNextPrevChild(bool next)
{
    QList<QWidget *> chain;
    for (QWidget *w : m_body->findChildren<QWidget *>()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(this) && w->isEnabled())
            chain.append(w);
    }
    // Returning true tells Qt that Tab is dealt with; otherwise the focus could leave for the
    // widgets under the shade.
    if (chain.isEmpty())
        return true;
    // findChildren gives creation order; good enough for the few controls of a dialog.
    int at = chain.indexOf(QApplication::focusWidget());
    // With three controls and the focus on none of them, Tab starts from -1 and gives (-1 + 1 + 3)
    // % 3 = 0, the first; Backtab starts from 0 and gives (0 - 1 + 3) % 3 = 2, the last. Adding
    // the size keeps the remainder from going negative.
    at = at < 0 ? (next ? -1 : 0) : at;
    at = (at + (next ? 1 : -1) + chain.size()) % chain.size();
    chain[at]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

QWidget *scaffoldWindow()
{
    if (scaffold())
        return scaffold();
    if (QWidget *active = QApplication::activeWindow())
        return active;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->isWindow() && !(w->windowFlags() & Qt::Popup))
            return w;
    }
    return nullptr;
}

void setScaffoldWindow(QWidget *window)
{
    // Null is allowed and brings back the fallbacks of scaffoldWindow().
    scaffold() = window;
}
