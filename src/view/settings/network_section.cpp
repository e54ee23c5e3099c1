/*
 * Puts two buttons in a row: one shows a notice that the proxy settings are still to come, the
 * other opens the connection manager. The section displays no stored value, so it does not
 * override rebuild(). Both windows are opened with the section as their context.
 */
#include "view/settings/network_section.h"

#include "l10n/localization_notifier.h"
#include "view/components/dialogs.h"
#include "view/settings/connection_manager_dialog.h"

#include <QHBoxLayout>
#include <QPushButton>

NetworkSection::NetworkSection(QWidget *parent)
    : SettingsSection(
        "Network", [](const AppLocalizations &l) { return l.network(); }, false, parent)
{
    auto *proxy = translated(new QPushButton, [](const AppLocalizations &l) { return l.proxySettings(); });
    proxy->setObjectName(QStringLiteral("proxySettingsButton"));
    connect(proxy, &QPushButton::clicked, this, [this] { openProxySettings(this); });
    auto *manager = translated(new QPushButton, [](const AppLocalizations &l) { return l.rcloneConnectionManager(); });
    manager->setObjectName(QStringLiteral("connectionManagerButton"));
    connect(manager, &QPushButton::clicked, this, [this] { ConnectionManagerDialog::show(this); });
    auto *row = new QHBoxLayout;
    row->addWidget(proxy);
    row->addWidget(manager);
    row->addStretch(1);
    body()->addLayout(row);
    start();
}

// Static, so the notice can be shown from any widget without a section. Its texts are fetched on
// each call and so follow the language in force at that moment.
void NetworkSection::openProxySettings(QWidget *context)
{
    const auto texts = localizationProvider().value();
    showAlertDialog(texts->ok(), texts->featureComingDescription(), context, texts->featureComing());
}
