/*
 * Builds listing entries from single values or from JSON, and writes them out as JSON or text.
 * Parents are followed recursively in both directions, so an entry is read or written with its
 * whole chain of ancestors. Big listings don't go through decode here but are handed to
 * ListingReader.
 */
#include "model/file_item.h"

#include "model/listing_reader.h"
#include "util/json.h"
#include "util/record_text.h"

#include <memory>
#include <utility>

// With its shared-pointer count block and the heap's own word, an item fills one 176-byte
// block; a field more moves every item of a listing to the next size.
static_assert(sizeof(FileItem) <= 152);

// Takes its arguments by value and moves them in, so a caller that passes temporaries pays for no
// copies of the strings or of the parent handle.
FileItemPtr FileItem::create(std::optional<QString> id, bool isDir, QString mimeType, ModTimeText modTime, QString name,
    QString path, qint64 size, OptionalText remote, FileItemPtr parent, std::optional<bool> dirty,
    OptionalText displayName)
{
    auto item = std::make_shared<FileItem>();
    item->ID = std::move(id);
    item->IsDir = isDir;
    item->MimeType = std::move(mimeType);
    item->ModTime = std::move(modTime);
    item->Name = std::move(name);
    item->Path = std::move(path);
    item->Size = size;
    item->Remote = std::move(remote);
    item->Parent = std::move(parent);
    item->Dirty = dirty;
    item->DisplayName = std::move(displayName);
    return item;
}

// Each call builds a new item for every nested "Parent" too. Two entries decoded one by one from
// the same folder therefore hold different parent handles, which don't compare equal.
FileItemPtr FileItem::decode(const Json &o)
{
    json::requireObject(o, QStringLiteral("FileItem"));
    auto item = std::make_shared<FileItem>();
    item->ID = json::optText(o, "ID");
    // Read as an optional first, so that a missing or null key is told apart from false and
    // refused.
    const auto isDir = json::optBool(o, "IsDir");
    if (!isDir)
        throw DecodeError(QStringLiteral("required key 'IsDir' is missing or null"));
    item->IsDir = *isDir;
    item->MimeType = json::text(o, "MimeType");
    item->ModTime = json::text(o, "ModTime");
    item->Name = json::text(o, "Name");
    item->Path = json::text(o, "Path");
    item->Size = json::integer(o, "Size");
    item->Remote = json::optText(o, "Remote");
    // An absent or null "Parent" ends the recursion and leaves the handle empty.
    if (auto it = o.find("Parent"); it != o.end() && !it->is_null())
        item->Parent = decode(*it);
    item->Dirty = json::optBool(o, "Dirty");
    item->DisplayName = json::optText(o, "DisplayName");
    return item;
}

// Only DecodeError becomes a null result; any other exception passes through to the caller.
FileItemPtr FileItem::fromJson(const Json &object, QString *error)
{
    try {
        return decode(object);
    } catch (const DecodeError &e) {
        if (error)
            *error = e.text();
        return nullptr;
    }
}

// Recurses up the Parent chain, which must not loop back on itself; toString has the same need.
Json FileItem::toJson() const
{
    Json o = Json::object();
    o["ID"] = json::orNull(ID);
    o["IsDir"] = IsDir;
    o["MimeType"] = MimeType.text().toStdString();
    o["ModTime"] = ModTime.toString().toStdString();
    o["Name"] = Name.toStdString();
    o["Path"] = Path.toStdString();
    o["Size"] = Size;
    o["Remote"] = json::orNull(std::optional<QString>(Remote));
    // An item without a parent still writes the key, as null, which decode reads back as no
    // parent.
    o["Parent"] = Parent ? Parent->toJson() : Json();
    o["Dirty"] = json::orNull(Dirty);
    o["DisplayName"] = json::orNull(std::optional<QString>(DisplayName));
    return o;
}

QString FileItem::toString() const
{
    return RecordText(QStringLiteral("FileItem"))
        .add("ID", ID)
        .add("IsDir", IsDir)
        .add("MimeType", MimeType.text())
        .add("ModTime", ModTime.toString())
        .add("Name", Name)
        .add("Path", Path)
        .add("Size", Size)
        .add("Remote", std::optional<QString>(Remote))
        .addRaw("Parent", Parent ? Parent->toString() : RecordText::null())
        .add("Dirty", Dirty)
        .add("DisplayName", std::optional<QString>(DisplayName))
        .text();
}

// Built on the first call and then kept, so every caller gets the same pointer to compare with.
// The item is not const: a change to it would show everywhere.
const FileItemPtr &kErrorFileItem()
{
    static const FileItemPtr item = FileItem::create(std::nullopt, false, QString(), QString(), QStringLiteral("Error"),
        QString(), -1, std::nullopt, nullptr, false);
    return item;
}

// Each call uses a reader of its own, so no reader object is carried over from one answer to the
// next.
FileItemList decodeFileItemList(const QByteArray &answer, int threads)
{
    return ListingReader().read(answer, threads);
}
