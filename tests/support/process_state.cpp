#include "support/process_state.h"

#include "controller/api.h"
#include "controller/selected_connection.h"
#include "db/database.h"
#include "model/preferences.h"

#include <QDir>

std::shared_ptr<MemorySecretStore> resetProcessState(const QString &folder)
{
    setPreferencesFile(QDir(folder).filePath(QStringLiteral("Tarnwick.conf")));
    Database::instance().setFolder(folder);
    auto secrets = std::make_shared<MemorySecretStore>();
    setSecretStore(secrets);
    SelectedConnection::instance().set(std::nullopt);
    API::updateConnectionInfo();
    return secrets;
}
