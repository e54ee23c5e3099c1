#pragma once

#include <QString>

// A real database file in the states the job database must refuse honestly: one nobody may
// write, one on a full disk and one with its pages overwritten. The first two undo
// themselves at destruction.
namespace databaseFaults
{

// Makes the file unwritable for everyone. File permissions do not bind root, so as root
// the file gets the immutable attribute (chattr +i) instead.
class ReadOnlyFile
{
public:
    explicit ReadOnlyFile(const QString &path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;
    // Empty once the file is read-only; else why not.
    QString error() const { return m_error; }

private:
    QString m_path;
    QString m_error;
    bool m_immutable = false;
};

// A tmpfs of `bytes` on `folder` (root, with the right to mount); fill() then takes every
// byte it has left.
class SmallDisk
{
public:
    SmallDisk(const QString &folder, qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;
    // Empty once mounted; else why not.
    QString error() const { return m_error; }
    // Writes a filler file until the disk refuses more; false when it never did.
    bool fill();

private:
    QString m_folder;
    QString m_error;
    bool m_mounted = false;
};

// Overwrites every page of the file after its first (the header stays, so the file still
// opens as a database) with bytes that are no page.
bool overwritePagesAfterTheFirst(const QString &path);

} // namespace databaseFaults
