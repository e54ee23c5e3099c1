#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

// The resize edges of a frameless window: near an edge or corner the pointer shows the resize
// cursor and a press hands the resize to the window manager. It acts only while the window
// is frameless and neither maximised nor full screen, so a framed window keeps its own.
class FramelessResizer : public QObject
{
    Q_OBJECT
public:
    static constexpr int kBorder = 6;

    // Watches `window`'s native window once it has one.
    explicit FramelessResizer(QWidget *window);
    ~FramelessResizer() override;

    // The edges at `position` (window coordinates) of a window of that size.
    static Qt::Edges edgesAt(QPoint position, QSize size);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isActive() const;
    void setCursorFor(Qt::Edges edges);
    void attach();

    QPointer<QWidget> m_window;
    QPointer<QWindow> m_handle;
    Qt::Edges m_cursorEdges;
};
