/*
 * Declares the section that shows the stored interface language in a combo box and lets the user
 * change it.
 */
#pragma once

#include "view/settings/settings_section.h"

class QComboBox;

// "General": the interface language.
class GeneralSection : public SettingsSection
{
    Q_OBJECT
public:
    explicit GeneralSection(QWidget *parent = nullptr);
    QComboBox *languageBox() const { return m_language; }

protected:
    void rebuild(const SettingsState &state) override;

private:
    QComboBox *m_language;
};
