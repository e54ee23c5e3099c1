#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <span>

// The data the generated catalogue is made of: constant tables, built at compile time from
// the per-language text files, so that looking a text up costs one index.
namespace l10n
{

// A fixed piece of a keyed message, or (argument >= 0) the place of that argument.
struct MessagePiece {
    QStringView literal;
    int argument = -1;
};

// The forms of one keyed message in one language. A message without plural forms has only
// `other`.
struct MessageData {
    std::span<const MessagePiece> zero;
    std::span<const MessagePiece> one;
    std::span<const MessagePiece> other;
};

struct CatalogueData {
    const QStringView *texts; // indexed by TextKey
    const MessageData *messages; // indexed by MessageKey
};

// Joins the pieces of the form that `pluralCount` selects (exactly 0: zero, exactly 1: one,
// anything else or no count: other). Arguments go in as they are: no argument is searched
// for markers, so one that holds "%1" or braces comes back verbatim.
QString compose(const MessageData &message, std::optional<qint64> pluralCount, std::span<const QString> arguments);

} // namespace l10n
