#pragma once

#include "view/settings/settings_section.h"

// "Etc": the application log.
class EtcSection : public SettingsSection
{
    Q_OBJECT
public:
    explicit EtcSection(QWidget *parent = nullptr);
};
