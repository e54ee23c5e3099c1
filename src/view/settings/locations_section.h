#pragma once

#include "view/settings/settings_section.h"

class LocationRow;

// "Locations": the engine executable and configuration file, the default download and upload
// folders, and the engine restart.
class LocationsSection : public SettingsSection
{
    Q_OBJECT
public:
    explicit LocationsSection(QWidget *parent = nullptr);

    LocationRow *rcloneLocationRow() const { return m_rcloneLocation; }
    LocationRow *rcloneConfigLocationRow() const { return m_rcloneConfigLocation; }
    LocationRow *defaultDownloadFolderRow() const { return m_defaultDownloadFolder; }
    LocationRow *defaultUploadFolderRow() const { return m_defaultUploadFolder; }

protected:
    void rebuild(const SettingsState &state) override;

private:
    LocationRow *m_rcloneLocation;
    LocationRow *m_rcloneConfigLocation;
    LocationRow *m_defaultDownloadFolder;
    LocationRow *m_defaultUploadFolder;
};
