#pragma once

#include <QWidget>

#include <functional>

// The root of the user interface of one window process: its title, theme and language
// follow the settings; the main window remembers its size; the close button goes to the
// window's close handler (the main window hides to the tray, a client window ends).
class TarnwickWindow : public QWidget
{
    Q_OBJECT
public:
    explicit TarnwickWindow(QWidget *parent = nullptr);

    void setCloseHandler(std::function<void()> handler) { m_closeHandler = std::move(handler); }
    // The window's one page (the main page) over its whole surface; the window owns it.
    void setPage(QWidget *page);
    QWidget *page() const { return m_page; }

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applySettings();

    std::function<void()> m_closeHandler;
    QWidget *m_page = nullptr;
    QString m_languageCode;
};
