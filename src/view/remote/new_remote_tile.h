#pragma once

#include <QWidget>

// The remote manager's last cell: a bordered box with a large "+" that opens the new-remote
// wizard; its background changes while the pointer is over it.
class NewRemoteTile : public QWidget
{
    Q_OBJECT
public:
    explicit NewRemoteTile(QWidget *parent = nullptr);

    bool isHovered() const { return m_hovered; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_hovered = false;
};
