#pragma once

#include "view/settings/settings_section.h"

class QPushButton;

// "Network": the proxy notice and the way to the connection manager.
class NetworkSection : public SettingsSection
{
    Q_OBJECT
public:
    explicit NetworkSection(QWidget *parent = nullptr);

    // No proxy setting exists yet: a notice says so.
    static void openProxySettings(QWidget *context);
};
