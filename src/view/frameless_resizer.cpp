/*
 * Lets the user resize a frameless window by its borders. One event filter watches the widget to
 * learn when its native window appears or changes, and another on that native window turns pointer
 * positions into edges, a resize cursor and a system resize. The cursor is an application-wide
 * override, so each path that leaves the border has to take it back.
 */
#include "view/frameless_resizer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

FramelessResizer::FramelessResizer(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
    // Covers a window that already has its native handle; otherwise Show or WinIdChange attaches
    // later.
    attach();
}

FramelessResizer::~FramelessResizer()
{
    setCursorFor({});
}

void FramelessResizer::attach()
{
    QWindow *handle = m_window ? m_window->windowHandle() : nullptr;
    if (!handle || handle == m_handle)
        return;
    if (m_handle)
        m_handle->removeEventFilter(this);
    m_handle = handle;
    // The native window sees every pointer event before the widget under the pointer does.
    m_handle->installEventFilter(this);
}

// Each border is kBorder pixels deep, and a corner sets two flags. Left and top are tested first,
// so they win where a tiny window's borders overlap.
Qt::Edges FramelessResizer::edgesAt(QPoint position, QSize size)
{
    Qt::Edges edges;
    if (position.x() < kBorder)
        edges |= Qt::LeftEdge;
    else if (position.x() >= size.width() - kBorder)
        edges |= Qt::RightEdge;
    if (position.y() < kBorder)
        edges |= Qt::TopEdge;
    else if (position.y() >= size.height() - kBorder)
        edges |= Qt::BottomEdge;
    return edges;
}

// Asked anew for pointer presses and moves, so a change of flags or window state needs no
// notification.
bool FramelessResizer::isActive() const
{
    return m_window && m_window->windowFlags().testFlag(Qt::FramelessWindowHint) && !m_window->isMaximized()
        && !m_window->isFullScreen();
}

void FramelessResizer::setCursorFor(Qt::Edges edges)
{
    if (edges == m_cursorEdges)
        return;
    // m_cursorEdges is non-empty exactly while one override of ours is in place. Restoring before
    // setting keeps it at one when the pointer goes from an edge to a corner.
    if (m_cursorEdges)
        QApplication::restoreOverrideCursor();
    m_cursorEdges = edges;
    if (!edges)
        return;
    Qt::CursorShape shape = Qt::SizeAllCursor;
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
        shape = Qt::SizeFDiagCursor;
    else if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
        shape = Qt::SizeBDiagCursor;
    else if (edges & (Qt::LeftEdge | Qt::RightEdge))
        shape = Qt::SizeHorCursor;
    else
        shape = Qt::SizeVerCursor;
    QApplication::setOverrideCursor(shape);
}

bool FramelessResizer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        // The native window comes and goes with show and hide, and with a change of flags.
        if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange)
            attach();
        return false;
    }
    if (watched != m_handle)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A move with a button held belongs to a drag in progress, so it passes on and the cursor
        // stays as it is.
        if (!isActive() || (event->type() == QEvent::MouseMove && mouse->buttons() != Qt::NoButton)) {
            if (!isActive())
                setCursorFor({});
            return false;
        }
        const Qt::Edges edges = edgesAt(mouse->position().toPoint(), m_handle->size());
        setCursorFor(edges);
        if (edges && event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            // The window system takes the pointer over during the resize, so the override is
            // removed first. If the resize is refused, the press goes on to the widget.
            setCursorFor({});
            if (m_handle->startSystemResize(edges))
                return true;
        }
        // Moves over the border are swallowed so that the widget beneath does not react to them;
        // other presses pass.
        return edges && event->type() == QEvent::MouseMove;
    }
    case QEvent::Leave: setCursorFor({}); return false;
    default: return false;
    }
}
