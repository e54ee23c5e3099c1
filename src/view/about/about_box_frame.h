#pragma once

#include <QFrame>

class QVBoxLayout;

// The frame of the about boxes: the theme's surface colour, a thin border in its secondary
// colour and corners rounded by 10; the content scrolls when it does not fit.
class AboutBoxFrame : public QFrame
{
    Q_OBJECT
public:
    AboutBoxFrame(int width, QWidget *content, QWidget *parent = nullptr);

    QSize sizeHint() const override;

Q_SIGNALS:
    // A close button or link of the box was pressed.
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_width;
    QWidget *m_content;
};
