#include "model/listing_entry_names.h"

#include "util/app_log.h"

#include <QStringList>

#include <algorithm>

namespace listingEntryNames
{

namespace
{

// A huge listing of bad names still gives one readable line.
constexpr int kNamesLogged = 10;

// A name as the log shows it: quoted, with its control characters written out, so that
// "" and a NUL can be seen.
QString shown(const QString &name)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : name) {
        if (c.unicode() < 0x20)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

} // namespace

bool isEntryName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

void dropUnsoundNames(FileItemList &items, const QString &folder)
{
    const auto unsound = [](const FileItemPtr &item) { return !item || !isEntryName(item->Name); };
    const auto first = std::find_if(items.cbegin(), items.cend(), unsound);
    if (first == items.cend())
        return;
    QStringList named;
    qsizetype dropped = 0;
    for (auto it = first; it != items.cend(); ++it) {
        if (!unsound(*it))
            continue;
        ++dropped;
        if (named.size() < kNamesLogged)
            named << (*it ? shown((*it)->Name) : QStringLiteral("(no entry)"));
    }
    items.removeIf(unsound);
    QString line = QStringLiteral("Listing of \"%1\": left out %2 entries whose names no entry can have: %3")
                       .arg(folder)
                       .arg(dropped)
                       .arg(named.join(QStringLiteral(", ")));
    if (dropped > named.size())
        line += QStringLiteral(", …");
    appLogWarning(line);
}

} // namespace listingEntryNames
