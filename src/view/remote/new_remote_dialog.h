#pragma once

#include "controller/new_remote_wizard_state.h"
#include "view/remote/save_overlay.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <functional>

class DialogOverlay;
class NewRemoteStepBar;
class OptionRow;
class ProviderListView;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// The new-remote wizard: four pages (Provider, Options, Name, Save) kept alive side by side,
// so each keeps its fields and scroll position while the user moves between them. It creates
// a remote of any backend of the engine's catalogue, or edits a stored one, and closes after
// a successful save; a refused save keeps it open with every value.
class NewRemoteDialog : public QWidget
{
    Q_OBJECT
public:
    using SavedCallback = std::function<void()>;

    NewRemoteDialog(const QList<ProviderItem> &catalogue, SavedCallback saved, const QString &editRemoteName,
        QWidget *parent = nullptr);
    ~NewRemoteDialog() override;

    // Opens the wizard over the window of `context`, titled `title`; a click beside it closes
    // it. With `editRemoteName` it edits that stored remote. `saved` runs after a successful
    // save, also when the wizard has been closed meanwhile.
    static DialogOverlay *show(
        QWidget *context, SavedCallback saved, const QString &title, const QString &editRemoteName = QString());

    const NewRemoteWizardState &state() const { return m_state; }

    void goToPage(int page);
    void nextPage();
    void previousPage();
    void onSelectedProvider(int row);
    void filterSearchResults(const QString &query);
    void setShowAdvanced(bool on);
    // What Save on page 4 does; completes when the engine has answered.
    QCoro::Task<> save();
    // The overlay's cancel: the overlay goes at once and the pending request stays.
    void cancelSave();
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    bool isReady() const { return m_ready; }

    NewRemoteStepBar *stepBar() const { return m_stepBar; }
    QStackedWidget *pages() const { return m_pages; }
    QLineEdit *searchField() const { return m_search; }
    QAction *clearSearchAction() const { return m_clearSearch; }
    ProviderListView *providerList() const { return m_providerList; }
    QList<OptionRow *> optionRows() const { return m_optionRows; }
    OptionRow *optionRow(const QString &name) const;
    QPushButton *advancedToggle() const { return m_advancedToggle; }
    // Over an Options page that lists nothing because every option is advanced: says so.
    QLabel *onlyAdvancedNote() const { return m_onlyAdvancedNote; }
    QLineEdit *nameField() const { return m_nameField; }
    QLabel *nameLabel() const { return m_nameLabel; }
    QWidget *savePage() const { return m_savePage; }
    QPushButton *previousButton() const { return m_previous; }
    QPushButton *nextButton() const { return m_next; }
    QPushButton *saveButton() const { return m_save; }
    SaveOverlay *saveOverlay() const { return m_saveOverlay; }
    // The texts of the Save page's missing items, "<title>: <message>", in order.
    QStringList savePageLines() const;
    // Sets an option's value as a click in its examples or true/false sheet does.
    void pickOptionValue(int optionIndex, const QString &value);
    // Opens the sheet of the option's drop-down.
    DialogOverlay *openOptionSheet(int optionIndex);

Q_SIGNALS:
    // Edit mode: the stored configuration has been read and applied (or could not be).
    void storedConfigurationApplied();
    void saveFinished(bool succeeded);

private:
    QWidget *buildProviderPage();
    QWidget *buildOptionsPage();
    QWidget *buildNamePage();
    QWidget *buildSavePage();
    void rebuildOptionRows();
    void refreshShownRows();
    // After any change of the state: the option rows' visibility and required lines, the
    // step bar, the Save page and the action buttons.
    void refresh(bool validate);
    void rebuildSavePage();
    void updateStepBar();
    void updateActions();
    void onOptionValueChanged(int index, const QString &text);
    QCoro::Task<> loadStoredConfiguration();
    QCoro::Task<> cancelAuthorisation();

    NewRemoteWizardState m_state;
    SavedCallback m_saved;
    QPointer<DialogOverlay> m_overlay;
    bool m_loading = false;
    bool m_ready = false;
    bool m_validated = false;
    QList<bool> m_visible;

    NewRemoteStepBar *m_stepBar = nullptr;
    QStackedWidget *m_pages = nullptr;
    QLineEdit *m_search = nullptr;
    QAction *m_clearSearch = nullptr;
    ProviderListView *m_providerList = nullptr;
    QScrollArea *m_optionsScroll = nullptr;
    QWidget *m_optionsList = nullptr;
    QList<OptionRow *> m_optionRows;
    QPushButton *m_advancedToggle = nullptr;
    QLabel *m_onlyAdvancedNote = nullptr;
    QLineEdit *m_nameField = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_nameError = nullptr;
    QWidget *m_savePage = nullptr;
    QVBoxLayout *m_saveLayout = nullptr;
    QStringList m_savePageLines;
    QPushButton *m_previous = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_save = nullptr;
    QPointer<SaveOverlay> m_saveOverlay;
};
