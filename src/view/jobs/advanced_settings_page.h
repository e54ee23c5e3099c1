#pragma once

#include "controller/add_job_state.h"

#include <QList>
#include <QString>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;
class SyncJobDlg;

// Step 2 of the sync-job editor, "Advanced Settings": the number fields with their arrows,
// the check boxes (resync and force only for a two-way job) and Restore default. The editor
// builds it anew from its state at every change; the page edits that state.
class AdvancedSettingsPage : public QWidget
{
    Q_OBJECT
public:
    explicit AdvancedSettingsPage(SyncJobDlg *dialog, QWidget *parent = nullptr);

    QLineEdit *numberField(NumberFieldError::Field field) const;
    QCheckBox *resyncBox() const { return m_resyncBox; }
    QCheckBox *checkSumBox() const { return m_checkSumBox; }
    QCheckBox *forceBox() const { return m_forceBox; }
    QPushButton *restoreDefaultButton() const { return m_restoreDefault; }

Q_SIGNALS:
    // A check box changed its flag.
    void optionToggled();
    void restoreDefaultPressed();

private:
    QWidget *buildNumberSetting(
        const QString &title, const QString &explanation, QString *text, NumberFieldError::Field field);
    QWidget *buildCheckSetting(const QString &title, const QString &explanation, bool *flag, QCheckBox **box);

    SyncJobDlg *m_dialog;
    QList<QLineEdit *> m_numberFields;
    QCheckBox *m_resyncBox = nullptr;
    QCheckBox *m_checkSumBox = nullptr;
    QCheckBox *m_forceBox = nullptr;
    QPushButton *m_restoreDefault = nullptr;
};
