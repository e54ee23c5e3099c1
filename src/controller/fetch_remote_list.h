#pragma once

#include "controller/api_config_calls.h"
#include "model/remote_about.h"
#include "model/remote_item.h"
#include "util/json_fwd.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

// The remotes of the selected engine: one process-wide instance (fetchRemoteListProvider)
// that emits changed() after each rebuild it applies.
class FetchRemoteList : public QObject
{
    Q_OBJECT
public:
    QList<RemoteItem> remoteItems() const { return m_remoteItems; }

    QCoro::Task<> init();
    // Rebuilds the list from the engine and notifies; never fails. When a newer rebuild
    // starts before this one has its answers, this one's answers are dropped (they may
    // come from the engine selected before) and it completes once a rebuild at least as
    // new has been applied.
    QCoro::Task<> fetchAllRemoteDetails();
    // The names of the engine's remotes; empty on any failure.
    QCoro::Task<QStringList> fetchRemoteItems();
    // The remote's configuration with "remoteName" added; an empty object on any failure.
    QCoro::Task<Json> fetchRemoteDetails(QString name);
    // The first item named `name`, or a new item with empty name and type.
    RemoteItem getRemoteItem(const QString &name) const;
    // The remote's storage usage; waits API::timeouts().storageUsage for the answer to
    // start. A remote whose request failed or timed out is not asked again (a wrong
    // password costs the engine's retries in failed logins, which trip lock-outs on real
    // servers): its failure is answered at once until `again` asks anew, as the user's
    // reload does.
    QCoro::Task<StorageUsage> fetchRemoteAbout(QString remoteName, bool again = false);

Q_SIGNALS:
    void changed();

private:
    friend FetchRemoteList &fetchRemoteListProvider();
    FetchRemoteList() = default;

    QList<RemoteItem> m_remoteItems;
    // By engine address and remote name.
    QHash<QString, StorageUsage> m_failedUsage;
    quint64 m_startedGeneration = 0;
    quint64 m_appliedGeneration = 0;
};

// The observable holder every screen watches.
FetchRemoteList &fetchRemoteListProvider();
