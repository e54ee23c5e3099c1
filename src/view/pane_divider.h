#pragma once

#include <QWidget>

// The thin vertical line between two explorer panes, with a small gap on each side.
class PaneDivider : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kGap = 3;

    explicit PaneDivider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
