/*
 * Puts an icon in the system tray whose menu shows the windows or quits, through two callbacks
 * handed in. The constructor builds the menu, and setTrayMenu must then be called for an icon to
 * appear. The actions' object names tie it together: retitle and the click handler both find an
 * action by them, whatever the language.
 */
#include "view/app_tray.h"

#include "l10n/localization_notifier.h"
#include "view/components/shown_text.h"

#include <QAction>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

AppTray::AppTray(std::function<void()> showAllWindows, std::function<void()> quit, QObject *parent)
    : QObject(parent)
    , m_showAllWindows(std::move(showAllWindows))
    , m_quit(std::move(quit))
    , m_menu(std::make_unique<QMenu>())
{
    // Created without text; retitle fills it in below and again at each change of language.
    QAction *show = m_menu->addAction(QString());
    show->setObjectName(QStringLiteral("show_window"));
    m_menu->addSeparator();
    QAction *exit = m_menu->addAction(QString());
    exit->setObjectName(QStringLiteral("exit_app"));
    connect(
        m_menu.get(), &QMenu::triggered, this, [this](QAction *action) { onTrayMenuItemClick(action->objectName()); });
    connect(&localizationProvider(), &LocalizationNotifier::changed, this, &AppTray::retitle);
    retitle();
}

AppTray::~AppTray() = default;

void AppTray::retitle()
{
    const auto texts = localizationProvider().value();
    for (QAction *action : m_menu->actions()) {
        if (action->objectName() == QLatin1String("show_window"))
            action->setText(asWritten(texts->showWindow()));
        else if (action->objectName() == QLatin1String("exit_app"))
            action->setText(asWritten(texts->exit()));
    }
}

bool AppTray::setTrayMenu()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    // The icon does not take ownership of its context menu; m_menu keeps it.
    m_icon = std::make_unique<QSystemTrayIcon>(QIcon(QStringLiteral(":/assets/images/app_icon.svg")));
    m_icon->setToolTip(QStringLiteral("Tarnwick"));
    m_icon->setContextMenu(m_menu.get());
    // A left click opens the menu too, as the right one does.
    connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            m_menu->popup(QCursor::pos());
    });
    m_icon->show();
    return true;
}

bool AppTray::isShown() const
{
    // False until setTrayMenu has succeeded.
    return m_icon && m_icon->isVisible();
}

void AppTray::onTrayMenuItemClick(const QString &key)
{
    // An empty callback is skipped, since calling an empty std::function throws.
    if (key == QLatin1String("show_window") && m_showAllWindows)
        m_showAllWindows();
    else if (key == QLatin1String("exit_app") && m_quit)
        m_quit();
}
