#pragma once

#include <QLockFile>
#include <QString>

#include <memory>
#include <optional>

// The single-instance rule for the main window: one lock per user, held while the main
// window's process lives. A lock left by a crashed process counts as free. Beside the lock
// the first instance says where its window channel listens, so that a second start finds it
// even when the preference file cannot be written.
class SingleInstance
{
public:
    explicit SingleInstance(const QString &lockPath = defaultLockPath());
    ~SingleInstance();
    // True when this is the first instance; it then holds the lock until destroyed.
    bool isFirstInstance();
    static QString defaultLockPath();

    // The first instance: its channel listens on `port`.
    void publishChannelPort(int port);
    // A second start: the port the lock holder published, when the note is its own.
    std::optional<int> channelPortOfFirstInstance() const;
    QString portFilePath() const { return m_portPath; }

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_portPath;
    bool m_published = false;
};
