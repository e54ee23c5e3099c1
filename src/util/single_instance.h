#pragma once

#include <QLockFile>
#include <QString>

#include <memory>
#include <optional>

// The single-instance rule for the main window: one lock per HOME, beside the preference
// file, held while the main window's process lives. The preference file, the job database
// and the embedded engine belong to HOME, so a second login with the same HOME (another
// runtime folder) must find the first main window too. A lock left by a crashed process
// counts as free. Where HOME's folder takes no lock (read only), the lock moves to the
// runtime folder. Beside the lock the first instance says where its window channel listens,
// so that a second start finds it even when the preference file cannot be written.
class SingleInstance
{
public:
    explicit SingleInstance(
        const QString &lockPath = defaultLockPath(), const QString &fallbackLockPath = runtimeLockPath());
    ~SingleInstance();
    // True when this is the first instance; it then holds the lock until destroyed.
    bool isFirstInstance();
    // Beside the preference file.
    static QString defaultLockPath();
    // In the login's runtime folder.
    static QString runtimeLockPath();

    // The first instance: its channel listens on `port`.
    void publishChannelPort(int port);
    // A second start: the port the lock holder published, when the note is its own.
    std::optional<int> channelPortOfFirstInstance() const;
    QString portFilePath() const;

private:
    struct Lock {
        std::unique_ptr<QLockFile> file;
        QString portPath;
    };
    static Lock makeLock(const QString &path);
    static std::optional<int> publishedPort(const Lock &lock);

    Lock m_home;
    Lock m_fallback;
    Lock *m_held = nullptr;
    bool m_published = false;
};
