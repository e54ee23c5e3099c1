#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>

class QLabel;
class QToolButton;

// The window's own title bar, 32 high in the theme's primary colour: the application icon,
// the title and, in the main window, the main-window mark at the left; minimise, maximise or
// restore, and close at the right. Dragging the bar moves the window through the window
// manager; a double click maximises or restores it. Close goes through the window's close
// handler, so the main window hides to the tray and a client window ends.
class TitleBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 32;

    explicit TitleBar(bool isMainWindow, QWidget *parent = nullptr);

    QToolButton *minimizeButton() const { return m_minimize; }
    QToolButton *maximizeButton() const { return m_maximize; }
    QToolButton *closeButton() const { return m_close; }
    // Null in a client window.
    QLabel *mainWindowMark() const { return m_home; }
    QLabel *titleLabel() const { return m_title; }

    void toggleMaximized();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyTheme();
    void retitle();
    QToolButton *windowButton(const char *name);

    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_home = nullptr;
    QToolButton *m_minimize;
    QToolButton *m_maximize;
    QToolButton *m_close;
    QPointer<QWidget> m_watchedWindow;
    bool m_pressed = false;
    bool m_manualDrag = false;
    QPoint m_pressPosition;
    QPoint m_dragOffset;
};
