#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// The single-instance rule for the main window: one lock per user, held while the main
// window's process lives. A lock left by a crashed process counts as free.
class SingleInstance {
public:
    explicit SingleInstance(const QString &lockPath = defaultLockPath());
    // True when this is the first instance; it then holds the lock until destroyed.
    bool isFirstInstance();
    static QString defaultLockPath();

private:
    std::unique_ptr<QLockFile> m_lock;
};
