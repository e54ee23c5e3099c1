#pragma once

#include "util/json_fwd.h"

#include <QString>

#include <optional>

// One finished transfer, an element of "transferred" in "core/transferred".
struct TransferredItem {
    std::optional<QString> error;
    std::optional<QString> name;
    std::optional<qint64> size;
    std::optional<qint64> bytes;
    std::optional<bool> checked;
    std::optional<QString> started_at;
    std::optional<QString> completed_at;
    std::optional<QString> group;

    static TransferredItem decode(const Json &object); // throws DecodeError
    static std::optional<TransferredItem> fromJson(const Json &object, QString *error = nullptr);
    Json toJson() const;
    QString toString() const;

    // The transfer's duration as "HH:MM:SS" with unwrapped hours, counted to the
    // microsecond; the empty text when either time is absent or no date-time.
    QString getTransferTime() const;

    friend bool operator==(const TransferredItem &, const TransferredItem &) = default;
};

size_t qHash(const TransferredItem &item, size_t seed = 0);

namespace timetext
{
// Microseconds since the epoch of an ISO-8601 date-time with zone offset ("Z", "+01:00",
// "+0100"; none counts as UTC). Fractions of any length count to the microsecond, which
// QDateTime's parser would round to the millisecond.
std::optional<qint64> parseIsoMicros(const QString &text);
// Whole hours (not wrapped), two-digit minutes and seconds: "61:00:00", "01:02:05".
QString formatDuration(qint64 micros);
} // namespace timetext
