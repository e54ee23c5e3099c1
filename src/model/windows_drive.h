#pragma once

#include <QList>
#include <QString>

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
};
