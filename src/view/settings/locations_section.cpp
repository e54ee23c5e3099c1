/*
 * Lays out four path settings as location rows, followed by the engine restart button. Each row is
 * created with the value from the current settings record and a controller method as its setter,
 * so edits go directly to the controller. Labels and Browse texts are set apart from the values,
 * through a language callback per row, while rebuild() refreshes only the values.
 */
#include "view/settings/locations_section.h"

#include "controller/settings_controller.h"
#include "view/settings/confirm_restart_dialog.h"
#include "view/settings/location_row.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// The label comes with the language (onLanguage below).
LocationRow *row(
    const QString &value, PickerKind kind, const char *name, void (SettingsController::*setter)(const QString &))
{
    // The controller is fetched on each change, and only the member pointer is stored in the row.
    LocationRow *r = LocationMixin::locationRow(
        QString(), value, kind, [setter](QString text) { (settingsControllerProvider().*setter)(text); });
    r->setObjectName(QLatin1String(name));
    return r;
}

} // namespace

LocationsSection::LocationsSection(QWidget *parent)
    : SettingsSection(
        "Locations", [](const AppLocalizations &l) { return l.locations(); }, true, parent)
{
    const SettingsStatePtr state = settingsControllerProvider().state();
    m_rcloneLocation
        = row(state->rcloneLocation, PickerKind::file, "rcloneLocationRow", &SettingsController::updateRcloneLocation);
    m_rcloneConfigLocation = row(state->rcloneConfigLocation, PickerKind::file, "rcloneConfigLocationRow",
        &SettingsController::updateRcloneConfigLocation);
    m_defaultDownloadFolder = row(state->defaultDownloadFolder, PickerKind::folder, "defaultDownloadFolderRow",
        &SettingsController::updateDefaultDownloadFolder);
    m_defaultUploadFolder = row(state->defaultUploadFolder, PickerKind::folder, "defaultUploadFolderRow",
        &SettingsController::updateDefaultUploadFolder);
    // Pairs each row with its label so that layout and translation share one loop; the order here
    // is the order on screen.
    const std::pair<LocationRow *, Text> rows[] = {
        { m_rcloneLocation, [](const AppLocalizations &l) { return l.rcloneLocation(); } },
        { m_rcloneConfigLocation, [](const AppLocalizations &l) { return l.rcloneConfigLocation(); } },
        { m_defaultDownloadFolder, [](const AppLocalizations &l) { return l.defaultDownloadFolder(); } },
        { m_defaultUploadFolder, [](const AppLocalizations &l) { return l.defaultUploadFolder(); } },
    };
    for (const auto &[r, label] : rows) {
        body()->addWidget(r);
        // The row pointer and the label function are captured by value, because the array they
        // come from ends with the constructor.
        onLanguage([r, label](const AppLocalizations &l) {
            r->setLabel(label(l));
            r->setBrowseText(l.browse());
        });
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(restartRcloneButton());
    body()->addLayout(buttons);
    start();
}

void LocationsSection::rebuild(const SettingsState &state)
{
    // These rows are never disabled, hence the fixed true. A field that already shows the stored
    // text is left alone, so its caret does not move.
    m_rcloneLocation->rebuild(state.rcloneLocation, true);
    m_rcloneConfigLocation->rebuild(state.rcloneConfigLocation, true);
    m_defaultDownloadFolder->rebuild(state.defaultDownloadFolder, true);
    m_defaultUploadFolder->rebuild(state.defaultUploadFolder, true);
}
