#pragma once

#include "view/settings/settings_section.h"

// The full-width Restore Settings button: every setting but the drop confirmation back to its
// default at once, without asking.
class RestoreAllSettingsSection : public SettingsSection
{
    Q_OBJECT
public:
    explicit RestoreAllSettingsSection(QWidget *parent = nullptr);
};
