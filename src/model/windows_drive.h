#pragma once

#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

// One drive letter of the machine that runs the engine.
struct WindowsDrive {
    QString drive; // "C:"
    std::optional<qint64> freeSpace; // unset when the listing's value is no whole number

    // "DriveLetter: C:, FreeSpace: 123" ("null" for an unknown free space).
    QString toString() const;
    friend bool operator==(const WindowsDrive &, const WindowsDrive &) = default;

    // One line of the drive listing's CSV ("Node,C:,123"); a line of fewer than three
    // fields gives the fields it has, the rest empty or unset.
    static WindowsDrive parse(const QString &line);
    // Every data line of the whole listing, header dropped, in the listing's order.
    static QList<WindowsDrive> parseListing(const QString &output);

    // Embedded engine: the local machine's drive listing. External engine: "core/du" for
    // A: to Z:, one after another, leaving out the letters that give no answer. Throws
    // std::runtime_error when the listing command cannot be run.
    static QCoro::Task<QList<WindowsDrive>> getDrives(bool embedded);
};

namespace windowsSystem
{
// The output of `wmic logicaldisk get caption,freespace /format:csv` on Windows. Other
// systems have no drive letters: a header-only listing.
QCoro::Task<QString> logicalDiskListing();
} // namespace windowsSystem
