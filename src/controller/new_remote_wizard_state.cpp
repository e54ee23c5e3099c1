/*
 * Keeps what the wizard's pages share: a private backend list, the rows a search leaves visible,
 * and a separate selected backend that receives the entered values. Rows are positions in the
 * shown list, which in turn holds indices into the backend list, so a new search invalidates them
 * and drops the selection. Page ticks and the missing-items list are computed from the current
 * values on each call, and moving between pages checks nothing.
 */
#include "controller/new_remote_wizard_state.h"

#include "util/json.h"

#include <QRegularExpression>

#include <algorithm>

namespace
{
const QString kProviderOption = QStringLiteral("provider");
} // namespace

NewRemoteWizardState::NewRemoteWizardState(const QList<ProviderItem> &catalogue, const QString &editRemoteName)
    : m_editMode(!editRemoteName.isEmpty())
    , m_remoteName(editRemoteName)
{
    m_backendList.reserve(catalogue.size());
    m_shownList.reserve(catalogue.size());
    for (const ProviderItem &backend : catalogue) {
        // The size before the append is the index the backend is about to get, so at first row and
        // index are equal.
        m_shownList.append(int(m_backendList.size()));
        m_backendList.append(ProviderItem::copy(backend));
    }
}

void NewRemoteWizardState::setCurrentPage(int page)
{
    if (page >= providerPage && page <= savePage)
        m_currentPage = page;
}

void NewRemoteWizardState::nextPage()
{
    if (m_currentPage < savePage)
        ++m_currentPage;
}

void NewRemoteWizardState::previousPage()
{
    if (m_currentPage > providerPage)
        --m_currentPage;
}

void NewRemoteWizardState::filterSearchResults(const QString &query)
{
    // The selected row counts positions in the list rebuilt below and would point at another
    // backend afterwards. Values already entered go with it.
    clearSelection();
    m_shownList.clear();
    const QString lowered = query.toLower();
    for (int i = 0; i < m_backendList.size(); ++i) {
        const ProviderItem &backend = m_backendList.at(i);
        if (lowered.isEmpty() || backend.Name.toLower().contains(lowered)
            || backend.Description.toLower().contains(lowered))
            m_shownList.append(i);
    }
}

void NewRemoteWizardState::clearSelection()
{
    m_selectedRow.reset();
    m_selectedBackend = ProviderItem();
}

void NewRemoteWizardState::onSelectedProvider(int row)
{
    // A row outside the shown list is ignored and the current selection stays.
    if (row < 0 || row >= m_shownList.size())
        return;
    m_selectedRow = row;
    m_selectedBackend = ProviderItem::copy(shownBackend(row));
}

void NewRemoteWizardState::setProviderValue(const QString &value)
{
    // There is no break: every option with this name gets the value, and a backend without one is
    // left unchanged.
    for (Option &option : m_selectedBackend.Options)
        if (option.Name == kProviderOption)
            option.controller = value;
}

QList<bool> NewRemoteWizardState::visibleOptions() const
{
    const QString provider = providerValue();
    QList<bool> out;
    out.reserve(m_selectedBackend.Options.size());
    // One flag per option, hidden ones included, so a flag's position is also the option's index
    // in `Options`.
    for (const Option &option : m_selectedBackend.Options)
        out.append((!option.Advanced || m_showAdvanced) && option.appliesTo(provider));
    return out;
}

bool NewRemoteWizardState::isRemoteNameTaken() const
{
    if (m_editMode || m_remoteName.isEmpty())
        return false;
    // Both sides are trimmed but case still counts: "sftp1 " collides with "sftp1", "SFTP1" does
    // not.
    const QString stored = m_remoteName.trimmed();
    return std::any_of(m_existingNames.cbegin(), m_existingNames.cend(),
        [&](const QString &existing) { return existing.trimmed() == stored; });
}

// An empty name passes here and in isRemoteNameTaken(), so callers test for emptiness first and
// report it as its own case.
bool NewRemoteWizardState::isRemoteNameValid() const
{
    // Edit mode keeps the name the remote has.
    if (m_editMode || m_remoteName.isEmpty())
        return true;
    // The first class has no hyphen or space, so "-a" fails. Each run of spaces or hyphens must be
    // followed by a further character: "my remote" matches as "my", " ", "remote", while "a "
    // fails.
    static const QRegularExpression configName(
        QStringLiteral("^[\\w\\p{L}\\p{N}.+@]+(?:[ -]+[\\w\\p{L}\\p{N}.+@-]+)*$"),
        QRegularExpression::UseUnicodePropertiesOption);
    return configName.match(m_remoteName).hasMatch();
}

// `Advanced` plays no part here: a required advanced option counts even while the Options page
// hides it.
bool NewRemoteWizardState::countsForCompleteness(const Option &option) const
{
    return option.appliesTo(providerValue());
}

bool NewRemoteWizardState::isPageComplete(int page) const
{
    switch (page) {
    case providerPage: return hasSelectedBackend();
    case optionsPage:
        if (!hasSelectedBackend())
            return false;
        for (const Option &option : m_selectedBackend.Options)
            if (countsForCompleteness(option) && option.Required && !option.hasValue())
                return false;
        return true;
    case namePage: return !m_remoteName.isEmpty() && isRemoteNameValid() && !isRemoteNameTaken();
    // The Save page and unknown page numbers never get a tick.
    default: return false;
    }
}

QList<NewRemoteWizardState::MissingItem> NewRemoteWizardState::missingItems() const
{
    QList<MissingItem> out;
    // Without a backend there are no options to check, so the list ends after the name's entry.
    if (!hasSelectedBackend()) {
        out.append({ MissingItem::Kind::selectProvider, {} });
        if (m_remoteName.isEmpty())
            out.append({ MissingItem::Kind::remoteName, {} });
        else if (!isRemoteNameValid())
            out.append({ MissingItem::Kind::remoteNameInvalid, {} });
        else if (isRemoteNameTaken())
            out.append({ MissingItem::Kind::remoteNameTaken, {} });
        return out;
    }
    // The chain adds at most one entry for the name, so an invalid name is not also reported as
    // taken.
    if (m_remoteName.isEmpty())
        out.append({ MissingItem::Kind::remoteName, {} });
    else if (!isRemoteNameValid())
        out.append({ MissingItem::Kind::remoteNameInvalid, {} });
    else if (isRemoteNameTaken())
        out.append({ MissingItem::Kind::remoteNameTaken, {} });
    // The same condition as the options step in isPageComplete(); change both together, or the
    // tick and this list will differ.
    for (const Option &option : m_selectedBackend.Options)
        if (countsForCompleteness(option) && option.Required && !option.hasValue())
            out.append({ MissingItem::Kind::option, option.Name });
    return out;
}

std::optional<int> NewRemoteWizardState::applyStoredConfiguration(const Json &configuration)
{
    if (!configuration.is_object())
        return std::nullopt;
    const auto type = configuration.find("type");
    if (type == configuration.end() || !type->is_string())
        return std::nullopt;
    const QString typeName = QString::fromStdString(type->get<std::string>());
    int index = -1;
    for (int i = 0; i < m_backendList.size(); ++i) {
        if (m_backendList.at(i).Name == typeName) {
            index = i;
            break;
        }
    }
    // Every early return comes before the first write, so a rejected configuration leaves the
    // state as it was.
    if (index < 0)
        return std::nullopt;

    // A reference, so the stored values also go into the backend list's own entry, not just the
    // selection.
    ProviderItem &backend = m_backendList[index];
    for (Option &option : backend.Options) {
        const auto stored = configuration.find(option.Name.toStdString());
        if (stored == configuration.end())
            continue;
        const QString text = storedValueText(*stored);
        if (option.isSecret()) {
            option.controller.clear();
            option.startText.clear();
            // Only a non-empty stored secret is marked as kept; the flag is the one trace of it in
            // the option.
            option.keepsStoredValue = !text.isEmpty();
        } else {
            option.controller = text;
            option.startText = text;
        }
    }
    m_selectedBackend = backend;
    // Turns the backend index into a row: with shown indices 2 and 5, backend 5 is row 1. If the
    // search hides the backend, it is still selected but has no row, so an empty result does not
    // prove that nothing changed.
    const qsizetype row = m_shownList.indexOf(index);
    if (row >= 0)
        m_selectedRow = int(row);
    else
        m_selectedRow.reset();
    return m_selectedRow;
}

QString storedValueText(const Json &value)
{
    // Strings are taken directly because their JSON text would carry quotes; a number such as 22
    // or a boolean reads the same either way.
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return json::dump(value);
}
