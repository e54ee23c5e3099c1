#pragma once

#include <QWidget>

// The root of the user interface of one window process.
class TarnwickWindow : public QWidget {
    Q_OBJECT
public:
    explicit TarnwickWindow(QWidget *parent = nullptr);
};
