#pragma once

#include <QWidget>

class ProgressRing;

// Shown over the whole window while the wizard waits for the engine to save a remote: black
// at half opacity, a progress ring in the middle and, beside it, a small grey circle with a
// white cross that cancels the wait.
class SaveOverlay : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kCancelDiameter = 13;

    explicit SaveOverlay(QWidget *window);

    // Where the cancel circle stands: its top-left corner at half the width plus 30, half the
    // height minus 30.
    QRect cancelRect() const;

Q_SIGNALS:
    void cancelPressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void place();

    ProgressRing *m_ring;
};
