#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;

// The main window's tray icon and its menu ("show_window", a separator, "exit_app"),
// titled from the catalogue and retitled when the language changes.
class AppTray : public QObject
{
    Q_OBJECT
public:
    AppTray(std::function<void()> showAllWindows, std::function<void()> quit, QObject *parent = nullptr);
    ~AppTray() override;

    // Shows the icon where a tray host runs; false (and nothing shown) elsewhere.
    bool setTrayMenu();
    bool isShown() const;
    void onTrayMenuItemClick(const QString &key);
    QMenu *menu() const { return m_menu.get(); }

private:
    void retitle();

    std::function<void()> m_showAllWindows;
    std::function<void()> m_quit;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_icon;
};
