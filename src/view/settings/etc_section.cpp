/*
 * Puts a single button in a settings section of its own, which opens the application log; nothing
 * here is stored.
 */
#include "view/settings/etc_section.h"

#include "view/log_viewer.h"

#include <QHBoxLayout>
#include <QPushButton>

EtcSection::EtcSection(QWidget *parent)
    : SettingsSection(
        "Etc", [](const AppLocalizations &) { return QStringLiteral("Etc"); }, false, parent)
{
    // Made through translated() so that its text follows the language, unlike the fixed section
    // title.
    auto *log = translated(new QPushButton, [](const AppLocalizations &l) { return l.applicationLog(); });
    log->setObjectName(QStringLiteral("applicationLogButton"));
    connect(log, &QPushButton::clicked, this, [this] { openLogView(this); });
    auto *row = new QHBoxLayout;
    row->addWidget(log);
    row->addStretch(1);
    body()->addLayout(row);
    start();
}
