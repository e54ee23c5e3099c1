#pragma once

#include <QScrollArea>

// The seven sections of the settings dialog one below the other, in this order: General,
// Locations, Interface, EmbeddedRclone, Network, Etc, RestoreAllSettings. The scroll bar's
// thumb is always shown.
class SettingsCategories : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr int kSectionGap = 20;

    explicit SettingsCategories(QWidget *parent = nullptr);
};
