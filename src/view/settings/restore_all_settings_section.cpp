/*
 * A settings section with no title and a single wide button that asks the settings controller to
 * restore everything. It shows no setting of its own, so it does not watch the settings record.
 */
#include "view/settings/restore_all_settings_section.h"

#include "controller/settings_controller.h"

#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

RestoreAllSettingsSection::RestoreAllSettingsSection(QWidget *parent)
    : SettingsSection("RestoreAllSettings", {}, false, parent)
{
    auto *restore = translated(new QPushButton, [](const AppLocalizations &l) { return l.restoreSettings(); });
    restore->setObjectName(QStringLiteral("restoreSettingsButton"));
    restore->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    restore->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(restore, &QPushButton::clicked, this, [] { settingsControllerProvider().restoreAll(); });
    body()->addWidget(restore);
    // The caption is already set by translated(); start() connects the language signal, without
    // which it would stay in the first language.
    start();
}
