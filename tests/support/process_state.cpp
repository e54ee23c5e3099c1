/*
 * Brings the process-wide singletons back to a known state between test cases. The overload with a
 * folder first redirects preferences, database and secret store, then drops the selected
 * connection and clears what is held in memory through the other overload.
 */
#include "support/process_state.h"

#include "controller/api.h"
#include "controller/provider/cut_copy_paste.h"
#include "controller/provider/job_status_notifier.h"
#include "controller/selected_connection.h"
#include "controller/sync_items_info.h"
#include "db/database.h"
#include "l10n/localization_notifier.h"
#include "model/preferences.h"
#include "model/settings_state.h"

#include <QDir>

std::shared_ptr<MemorySecretStore> resetProcessState(const QString &folder)
{
    setPreferencesFile(QDir(folder).filePath(QStringLiteral("Tarnwick.conf")));
    useDatabaseFolder(folder);
    auto secrets = std::make_shared<MemorySecretStore>();
    setSecretStore(secrets);
    setSelectedConnection(std::nullopt);
    // Has to follow the change of selection, as API keeps its own address and authorization.
    API::updateConnectionInfo();
    resetProcessState();
    return secrets;
}

void resetProcessState()
{
    CutCopyPaste::instance().clearItems();
    CutCopyPaste::instance().resetState();
    CutCopyPaste::instance().setCtrlKeyHeld(false);
    SyncItemsInfo::instance().resetToStart();
    jobStatusProvider().jobGroups().clear();
    localizationProvider().setLocale(localeOf(UILanguage::english));
}

void useDatabaseFolder(const QString &folder)
{
    Database::instance().setFolder(folder);
}

void setSelectedConnection(std::optional<ConnectionInfo> connection)
{
    // Leaves API's address as it was; a caller that goes on to send requests has to call
    // API::updateConnectionInfo() itself.
    SelectedConnection::instance().set(std::move(connection));
}
