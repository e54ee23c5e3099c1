#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class CustomIconTextButton;
class QButtonGroup;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SyncJobDlg;

// Step 1 of the sync-job editor, "Configure Storage": the job's name (not in the standalone
// form), the source and destination rows with their Select and Remove buttons, Add
// Destination, the sync direction, the empty-folder flag and the direction's notice. The
// editor builds it anew from its state at every change; the page edits that state and
// calls the editor for what a button does.
class ConfigureStoragePage : public QWidget
{
    Q_OBJECT
public:
    explicit ConfigureStoragePage(SyncJobDlg *dialog, QWidget *parent = nullptr);

    // Null in the standalone form, which hides the name.
    QLineEdit *jobNameField() const { return m_jobNameField; }
    QPushButton *addDestinationButton() const { return m_addDestination; }
    QRadioButton *directionButton(int direction) const;
    // The texts of the storage rows, "remote:path", source first.
    QStringList storageRowTexts() const { return m_storageRowTexts; }

private:
    QWidget *buildSyncRow(const QString &label, const std::optional<QString> &remote, const QString &path,
        std::function<void()> onSelect, bool isAddDestList = false);

    QLineEdit *m_jobNameField = nullptr;
    QPushButton *m_addDestination = nullptr;
    QButtonGroup *m_directionGroup = nullptr;
    QStringList m_storageRowTexts;
    // The Select and Remove buttons, which share one width.
    QList<CustomIconTextButton *> m_rowButtons;
};
