#pragma once

#include <QWidget>

class FilterSettings;
class FilterTreeModel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTreeView;
struct SyncOptions;

// Step 3 of the sync-job editor, "Filtering Settings": the three limits, the exclude-rule
// tree and the field that adds a rule under "Others". It edits the limits of the options and
// the FilterSettings it is given, which must outlive it; the expansion state of the tree lives
// in the page.
class FilterSettingsPage : public QWidget
{
    Q_OBJECT
public:
    FilterSettingsPage(FilterSettings *settings, SyncOptions *options, QWidget *parent = nullptr);

    QTreeView *treeView() const { return m_tree; }
    FilterTreeModel *treeModel() const { return m_model; }
    QPushButton *addButton() const { return m_addButton; }
    QLineEdit *ruleField() const { return m_ruleField; }

    // Re-reads every field from the settings and the options (after the editor loaded a
    // stored job).
    void reload();

Q_SIGNALS:
    // A field, a flag or a mark of the tree changed.
    void changed();

public Q_SLOTS:
    // Back to the top of the page, as when the user moves to another step.
    void resetScrollPosition();

private:
    void retranslate();
    void addRule();

    FilterSettings *m_settings;
    SyncOptions *m_options;
    FilterTreeModel *m_model;
    QScrollArea *m_scrollArea = nullptr;
    QCheckBox *m_maxSizeBox = nullptr;
    QCheckBox *m_maxAgeBox = nullptr;
    QCheckBox *m_maxDepthBox = nullptr;
    QLineEdit *m_maxSizeField = nullptr;
    QLineEdit *m_maxAgeField = nullptr;
    QLineEdit *m_maxDepthField = nullptr;
    QLabel *m_sampleLabel = nullptr;
    QLabel *m_excludeLabel = nullptr;
    QTreeView *m_tree = nullptr;
    QLineEdit *m_ruleField = nullptr;
    QPushButton *m_addButton = nullptr;
};
