#pragma once

#include "view/settings/settings_section.h"

#include <QList>

#include <cstdint>
#include <utility>

class QCheckBox;
class QComboBox;
class SettingsController;

// "Interface": dark mode, the theme colour, the drop confirmation, what the jobs view shows
// and the job-state log.
class InterfaceSection : public SettingsSection
{
    Q_OBJECT
public:
    // The seven theme colours the application has colour schemes for: label and 32-bit ARGB.
    static const QList<std::pair<QString, std::uint32_t>> &themeColors();

    explicit InterfaceSection(QWidget *parent = nullptr);

    QCheckBox *darkModeBox() const { return m_darkMode; }
    QComboBox *themeColorBox() const { return m_themeColor; }
    QCheckBox *confirmDragAndDropBox() const { return m_confirmDragAndDrop; }
    QCheckBox *downloadBox() const { return m_download; }
    QCheckBox *uploadBox() const { return m_upload; }
    QCheckBox *syncBox() const { return m_sync; }
    QCheckBox *showJobStateLogBox() const { return m_showJobStateLog; }

protected:
    void rebuild(const SettingsState &state) override;

protected:
    void changeEvent(QEvent *event) override;

private:
    QCheckBox *checkBox(const char *name, Text text, void (SettingsController::*setter)(bool));
    // The theme colours' labels in colours that read on the list's ground.
    void updateColorLabels();

    QCheckBox *m_darkMode;
    QComboBox *m_themeColor;
    QCheckBox *m_confirmDragAndDrop;
    QCheckBox *m_download;
    QCheckBox *m_upload;
    QCheckBox *m_sync;
    QCheckBox *m_showJobStateLog;
};
