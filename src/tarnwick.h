#pragma once

#include <QWidget>

#include <functional>

// The root of the user interface of one window process.
class TarnwickWindow : public QWidget {
    Q_OBJECT
public:
    explicit TarnwickWindow(QWidget *parent = nullptr);

    // What the window's close button does (the main window hides, a client window ends).
    void setCloseHandler(std::function<void()> handler) { m_closeHandler = std::move(handler); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::function<void()> m_closeHandler;
};
