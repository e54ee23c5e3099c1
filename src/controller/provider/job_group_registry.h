#pragma once

#include "model/job_group_info.h"
#include "model/stats_item.h"
#include "util/async_mutex.h"

#include <QHash>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

// The followed engine jobs' groups by name ("job/<id>"), owned by the job-status watcher.
// Entries stay until clear(); a later registration under the same name replaces the entry.
// Registrations are serialised by one lock; the lock is free unless a registration is
// under way, so the entry is stored before the call first suspends and a caller that does
// not wait can look it up at once.
class JobGroupRegistry
{
public:
    QCoro::Task<> addJobGroupInfo(JobGroupRegistration registration);
    // Forgets every entry; holders of an entry keep theirs.
    void clear() { m_groups.clear(); }
    // O(1); null for a group not registered.
    JobGroupInfoPtr getJobGroupInfo(const QString &groupName) const;
    void setJobGroupJobManagerJobId(const QString &groupName, qint64 jobManagerJobId);
    // "None" for a group that is not registered.
    QString getJobGroupTypeName(const QString &groupName) const;
    std::optional<QString> getJobGroupSrcRemote(const QString &groupName) const;
    std::optional<QString> getJobGroupDstRemote(const QString &groupName) const;
    // As getJobGroupSrcRemotePath(const JobGroupInfo &); "" unregistered.
    QString getJobGroupSrcRemotePath(const QString &groupName) const;
    QString getJobGroupDstRemotePath(const QString &groupName) const;
    // "HH:MM:SS" of transferTime, hours not wrapped; "00:00:00" for a group not registered,
    // so that a caller reading three numbers back gets zero.
    QString getJobGroupTransferTime(const QString &groupName) const;
    // Bytes per second: the single transferring file's own speed, else the group's smoothed
    // rate; 0 for an unregistered group or while bytes exceed the total. Feeds the group's
    // speed sample, so it is called once per answer of the engine's statistics.
    double calculateSpeed(const QString &groupName, const StatsItem &stats);
    static double calculateSpeed(JobGroupInfo &info, const StatsItem &stats);

private:
    QHash<QString, JobGroupInfoPtr> m_groups;
    // Shared with a registration under way, so one that resumes after the registry is
    // gone still unlocks a live mutex.
    std::shared_ptr<AsyncMutex> m_lock = std::make_shared<AsyncMutex>();
};
