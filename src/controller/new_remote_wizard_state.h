#pragma once

#include "model/provider_item.h"
#include "util/json_fwd.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The state of the new-remote wizard apart from its widgets: the backends it offers, the
// search result, the chosen backend whose options hold the values being entered, the
// provider value that decides which options apply, and the remote's name. Everything it
// knows of backends comes from the catalogue it is given; of the options it knows only the
// one named "provider".
class NewRemoteWizardState
{
public:
    enum Page { providerPage = 1, optionsPage = 2, namePage = 3, savePage = 4 };

    // One thing the Save page lists as missing.
    struct MissingItem {
        enum class Kind { selectProvider, remoteName, remoteNameTaken, remoteNameInvalid, option };
        Kind kind;
        QString optionName; // for an option
        friend bool operator==(const MissingItem &, const MissingItem &) = default;
    };

    // The backend list is a copy of `catalogue`, so nothing entered changes the catalogue.
    explicit NewRemoteWizardState(const QList<ProviderItem> &catalogue, const QString &editRemoteName = QString());

    bool isEditMode() const { return m_editMode; }

    int currentPage() const { return m_currentPage; }
    void setCurrentPage(int page);
    // Next on pages 1 to 3; Previous does nothing on page 1. Neither checks anything.
    void nextPage();
    void previousPage();

    const QList<ProviderItem> &backendList() const { return m_backendList; }
    // The rows of the Provider page: indices into backendList().
    const QList<int> &shownList() const { return m_shownList; }
    const ProviderItem &shownBackend(int row) const { return m_backendList.at(m_shownList.at(row)); }
    std::optional<int> selectedRow() const { return m_selectedRow; }
    const ProviderItem &selectedBackend() const { return m_selectedBackend; }
    ProviderItem &selectedBackend() { return m_selectedBackend; }
    bool hasSelectedBackend() const { return !m_selectedBackend.Name.isEmpty(); }

    // The rows whose Name or Description contains `query`, both in small letters; every
    // backend for an empty query. Clears the selection, as every change of the search does.
    void filterSearchResults(const QString &query);
    // No selected row, and an empty backend again.
    void clearSelection();
    // The row's backend as a fresh copy: every option starts again from its default, also
    // when the row was selected already.
    void onSelectedProvider(int row);

    bool showAdvanced() const { return m_showAdvanced; }
    void setShowAdvanced(bool on) { m_showAdvanced = on; }

    // The value of the selected backend's option named "provider" ("" when it has none):
    // the values of the backend chosen now decide which of its options apply, never a
    // value typed for another backend.
    QString providerValue() const { return m_selectedBackend.chosenProvider(); }
    // Picking an example of the option named "provider" sets it at once.
    void setProviderValue(const QString &value);
    // Which options of the selected backend the Options page shows, in catalogue order: an
    // advanced option only with advanced options shown, and then only the options that
    // apply to the provider value.
    QList<bool> visibleOptions() const;

    QString remoteName() const { return m_remoteName; }
    void setRemoteName(const QString &name) { m_remoteName = name; }
    // The names of the engine's stored remotes: a new remote may not take one of them.
    void setExistingRemoteNames(const QStringList &names) { m_existingNames = names; }
    // A new remote's name is that of a stored remote (edit mode keeps its own name), as
    // the engine's file holds them: its reader drops the blanks around a section's name,
    // so "sftp1 " is "sftp1".
    bool isRemoteNameTaken() const;
    // A new remote's name is one the engine can keep apart from every other: letters,
    // digits, "_", "-", ".", "+", "@" and spaces, not starting with "-" or a space and not
    // ending with a space (the rule of newer engines; older ones store any name, and a
    // blank at either end then merges two remotes when the file is next read).
    bool isRemoteNameValid() const;

    // Whether an option counts on the Options step and the Save page: it applies to the
    // provider value, as for the Options page (whose rows say "This field is required" by
    // the same rule), so the two never disagree.
    bool countsForCompleteness(const Option &option) const;
    // The step bar's tick; it never blocks a move.
    bool isPageComplete(int page) const;
    // What the Save page lists, in its order; empty when the remote can be saved.
    QList<MissingItem> missingItems() const;

    // Edit mode: the stored configuration of the remote ("config/get"). The first backend
    // whose Name is its "type" becomes the selected backend with the stored values in its
    // options (their defaults where nothing is stored), and its row the selected row. A
    // secret's stored value never enters a field: the field stays empty and the stored
    // value is kept. Returns the selected row, or nothing when the configuration has no
    // type or names a backend the catalogue lacks (then nothing changes).
    std::optional<int> applyStoredConfiguration(const Json &configuration);

private:
    bool m_editMode = false;
    int m_currentPage = providerPage;
    QList<ProviderItem> m_backendList;
    QList<int> m_shownList;
    std::optional<int> m_selectedRow;
    ProviderItem m_selectedBackend;
    bool m_showAdvanced = false;
    QString m_remoteName;
    QStringList m_existingNames;
};

// The text form of one stored value of a remote's configuration: a text as it is, any other
// value as its JSON text.
QString storedValueText(const Json &value);
