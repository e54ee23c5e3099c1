#include "model/file_item.h"

#include "util/record_text.h"

#include <simdjson.h>

#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

FileItemPtr FileItem::create(std::optional<QString> id, bool isDir, QString mimeType, QString modTime, QString name,
                             QString path, qint64 size, std::optional<QString> remote, FileItemPtr parent,
                             std::optional<bool> dirty, std::optional<QString> displayName)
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

FileItemPtr FileItem::decode(const Json &o)
{
    json::requireObject(o, QStringLiteral("FileItem"));
    auto item = std::make_shared<FileItem>();
    item->ID = json::optText(o, "ID");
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
    if (auto it = o.find("Parent"); it != o.end() && !it->is_null())
        item->Parent = decode(*it);
    item->Dirty = json::optBool(o, "Dirty");
    item->DisplayName = json::optText(o, "DisplayName");
    return item;
}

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

Json FileItem::toJson() const
{
    Json o = Json::object();
    o["ID"] = json::orNull(ID);
    o["IsDir"] = IsDir;
    o["MimeType"] = MimeType.toStdString();
    o["ModTime"] = ModTime.toStdString();
    o["Name"] = Name.toStdString();
    o["Path"] = Path.toStdString();
    o["Size"] = Size;
    o["Remote"] = json::orNull(Remote);
    o["Parent"] = Parent ? Parent->toJson() : Json();
    o["Dirty"] = json::orNull(Dirty);
    o["DisplayName"] = json::orNull(DisplayName);
    return o;
}

QString FileItem::toString() const
{
    return RecordText(QStringLiteral("FileItem"))
        .add("ID", ID)
        .add("IsDir", IsDir)
        .add("MimeType", MimeType)
        .add("ModTime", ModTime)
        .add("Name", Name)
        .add("Path", Path)
        .add("Size", Size)
        .add("Remote", Remote)
        .addRaw("Parent", Parent ? Parent->toString() : RecordText::null())
        .add("Dirty", Dirty)
        .add("DisplayName", DisplayName)
        .text();
}

const FileItemPtr &kErrorFileItem()
{
    static const FileItemPtr item = FileItem::create(std::nullopt, false, QString(), QString(),
                                                     QStringLiteral("Error"), QString(), -1, std::nullopt, nullptr,
                                                     false);
    return item;
}

namespace {

namespace od = simdjson::ondemand;

[[noreturn]] void fail(const QString &message) { throw DecodeError(message); }

void check(simdjson::error_code error, const char *what)
{
    if (error)
        fail(QStringLiteral("%1: %2").arg(QString::fromUtf8(what), QString::fromUtf8(simdjson::error_message(error))));
}

QString toQString(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// A listing repeats a handful of MIME types 100,000 times; one shared text per type
// keeps them from costing a heap block per item.
class TextPool {
public:
    QString get(std::string_view text)
    {
        for (const auto &[key, value] : m_entries)
            if (key == text)
                return value;
        QString value = toQString(text);
        if (m_entries.size() < 32)
            m_entries.emplace_back(std::string(text), value);
        return value;
    }

private:
    std::vector<std::pair<std::string, QString>> m_entries;
};

bool isNull(od::value &value)
{
    bool null = false;
    check(value.is_null().get(null), "null check");
    return null;
}

QString readText(od::value &value, std::string_view key)
{
    std::string_view text;
    if (value.get_string().get(text))
        fail(QStringLiteral("type is not a subtype of type 'String' of '%1'").arg(toQString(key)));
    return toQString(text);
}

std::optional<QString> readOptText(od::value &value, std::string_view key)
{
    if (isNull(value))
        return std::nullopt;
    return readText(value, key);
}

bool readBool(od::value &value, std::string_view key)
{
    bool flag = false;
    if (value.get_bool().get(flag))
        fail(QStringLiteral("type is not a subtype of type 'bool' of '%1'").arg(toQString(key)));
    return flag;
}

// Any JSON number; a fraction is truncated toward zero, as the engine's sizes may be
// written as 12.0.
qint64 readInteger(od::value &value, std::string_view key)
{
    od::number number;
    if (value.get_number().get(number))
        fail(QStringLiteral("type is not a subtype of type 'num' of '%1'").arg(toQString(key)));
    switch (number.get_number_type()) {
    case od::number_type::signed_integer:
        return number.get_int64();
    case od::number_type::unsigned_integer:
        break; // above the signed range
    case od::number_type::floating_point_number: {
        const double d = std::trunc(number.get_double());
        if (d >= -9223372036854775808.0 && d < 9223372036854775808.0)
            return qint64(d);
        break;
    }
    default:
        break;
    }
    fail(QStringLiteral("integer out of range for '%1'").arg(toQString(key)));
}

FileItemPtr readItem(od::value &value, TextPool &pool)
{
    od::object object;
    if (value.get_object().get(object))
        fail(QStringLiteral("type is not a subtype of type 'Map<String, dynamic>' of 'FileItem'"));
    auto item = std::make_shared<FileItem>();
    bool isDir = false, mimeType = false, modTime = false, name = false, path = false, size = false;
    for (auto field : object) {
        std::string_view key;
        check(field.unescaped_key().get(key), "key");
        od::value v;
        check(field.value().get(v), "value");
        if (key == "Path") {
            item->Path = readText(v, key);
            path = true;
        } else if (key == "Name") {
            item->Name = readText(v, key);
            name = true;
        } else if (key == "Size") {
            if (isNull(v))
                fail(QStringLiteral("required key 'Size' is missing or null"));
            item->Size = readInteger(v, key);
            size = true;
        } else if (key == "MimeType") {
            std::string_view text;
            if (v.get_string().get(text))
                fail(QStringLiteral("type is not a subtype of type 'String' of 'MimeType'"));
            item->MimeType = pool.get(text);
            mimeType = true;
        } else if (key == "ModTime") {
            item->ModTime = readText(v, key);
            modTime = true;
        } else if (key == "IsDir") {
            item->IsDir = readBool(v, key);
            isDir = true;
        } else if (key == "ID") {
            item->ID = readOptText(v, key);
        } else if (key == "Remote") {
            item->Remote = readOptText(v, key);
        } else if (key == "DisplayName") {
            item->DisplayName = readOptText(v, key);
        } else if (key == "Dirty") {
            item->Dirty = isNull(v) ? std::nullopt : std::optional<bool>(readBool(v, key));
        } else if (key == "Parent") {
            item->Parent = isNull(v) ? nullptr : readItem(v, pool);
        }
    }
    const std::pair<bool, const char *> required[] = {{isDir, "IsDir"}, {mimeType, "MimeType"}, {modTime, "ModTime"},
                                                      {name, "Name"},   {path, "Path"},         {size, "Size"}};
    for (const auto &[present, key] : required)
        if (!present)
            fail(QStringLiteral("required key '%1' is missing or null").arg(QString::fromUtf8(key)));
    return item;
}

} // namespace

FileItemList decodeFileItemList(const QByteArray &answer)
{
    od::parser parser;
    const simdjson::padded_string text(answer.constData(), size_t(answer.size()));
    od::document document;
    check(parser.iterate(text).get(document), "FormatException");
    od::object root;
    if (document.get_object().get(root))
        fail(QStringLiteral("type is not a subtype of type 'Map<String, dynamic>' of 'operations/list'"));
    FileItemList items;
    bool seen = false;
    TextPool pool;
    for (auto field : root) {
        std::string_view key;
        check(field.unescaped_key().get(key), "key");
        if (key != "list")
            continue;
        od::value value;
        check(field.value().get(value), "value");
        od::array list;
        if (value.get_array().get(list))
            fail(QStringLiteral("type is not a subtype of type 'List<dynamic>' of 'list'"));
        items.clear(); // a repeated key: the last one counts
        for (auto element : list) {
            od::value entry;
            check(element.get(entry), "list entry");
            items.append(readItem(entry, pool));
        }
        seen = true;
    }
    if (!seen)
        fail(QStringLiteral("required key 'list' is missing or null"));
    return items;
}
