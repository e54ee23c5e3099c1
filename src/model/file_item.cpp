#include "model/file_item.h"

#include "util/record_text.h"

#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

FileItemPtr FileItem::create(std::optional<QString> id, bool isDir, QString mimeType, QString modTime, QString name,
    QString path, qint64 size, std::optional<QString> remote, FileItemPtr parent, std::optional<bool> dirty,
    std::optional<QString> displayName)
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
    static const FileItemPtr item = FileItem::create(std::nullopt, false, QString(), QString(), QStringLiteral("Error"),
        QString(), -1, std::nullopt, nullptr, false);
    return item;
}

namespace
{

// The DOM parser picks the fastest kernel of this CPU at run time (AVX2 and up); the
// on-demand API would be fixed at the baseline x86-64 kernel by our compile flags.
namespace dom = simdjson::dom;

[[noreturn]] void fail(const QString &message)
{
    throw DecodeError(message);
}

QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

[[noreturn]] void typeError(std::string_view key, const char *expected)
{
    fail(QStringLiteral("type is not a subtype of type '%1' of '%2'").arg(QString::fromUtf8(expected), toQString(key)));
}

// A listing repeats a handful of MIME types 100,000 times; one shared text per type
// keeps them from costing a heap block per item.
class TextPool
{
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

std::string_view readText(dom::element value, std::string_view key)
{
    std::string_view text;
    if (value.get_string().get(text))
        typeError(key, "String");
    return text;
}

std::optional<QString> readOptText(dom::element value, std::string_view key)
{
    if (value.is_null())
        return std::nullopt;
    return toQString(readText(value, key));
}

bool readBool(dom::element value, std::string_view key)
{
    bool flag = false;
    if (value.get_bool().get(flag))
        typeError(key, "bool");
    return flag;
}

// Any JSON number; a fraction is truncated toward zero, as the engine's sizes may be
// written as 12.0.
qint64 readInteger(dom::element value, std::string_view key)
{
    switch (value.type()) {
    case dom::element_type::INT64: return value.get_int64().value_unsafe();
    case dom::element_type::DOUBLE: {
        const double d = std::trunc(value.get_double().value_unsafe());
        if (d >= -9223372036854775808.0 && d < 9223372036854775808.0)
            return qint64(d);
        break;
    }
    case dom::element_type::UINT64: break; // above the signed range
    default: typeError(key, "num");
    }
    fail(QStringLiteral("integer out of range for '%1'").arg(toQString(key)));
}

FileItemPtr readItem(dom::element value, TextPool &pool)
{
    dom::object object;
    if (value.get_object().get(object))
        typeError("FileItem", "Map<String, dynamic>");
    auto item = std::make_shared<FileItem>();
    bool isDir = false, mimeType = false, modTime = false, name = false, path = false, size = false;
    for (const dom::key_value_pair field : object) {
        const std::string_view key = field.key;
        const dom::element v = field.value;
        if (key == "Path") {
            item->Path = toQString(readText(v, key));
            path = true;
        } else if (key == "Name") {
            item->Name = toQString(readText(v, key));
            name = true;
        } else if (key == "Size") {
            if (v.is_null())
                fail(QStringLiteral("required key 'Size' is missing or null"));
            item->Size = readInteger(v, key);
            size = true;
        } else if (key == "MimeType") {
            item->MimeType = pool.get(readText(v, key));
            mimeType = true;
        } else if (key == "ModTime") {
            item->ModTime = toQString(readText(v, key));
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
            item->Dirty = v.is_null() ? std::nullopt : std::optional<bool>(readBool(v, key));
        } else if (key == "Parent") {
            item->Parent = v.is_null() ? nullptr : readItem(v, pool);
        }
    }
    const std::pair<bool, const char *> required[] = { { isDir, "IsDir" }, { mimeType, "MimeType" },
        { modTime, "ModTime" }, { name, "Name" }, { path, "Path" }, { size, "Size" } };
    for (const auto &[present, key] : required)
        if (!present)
            fail(QStringLiteral("required key '%1' is missing or null").arg(QString::fromUtf8(key)));
    return item;
}

// A parser keeps its buffers for the next answer: for a 20 MB listing, fresh ones cost
// tens of thousands of page faults, several times the parse itself. One is kept between
// answers; a second answer decoded at the same time gets a parser of its own.
class ParserCache
{
public:
    static ParserCache &instance()
    {
        static ParserCache cache;
        return cache;
    }

    std::unique_ptr<dom::parser> take()
    {
        const std::lock_guard lock(m_mutex);
        if (m_kept)
            return std::move(m_kept);
        return std::make_unique<dom::parser>();
    }

    void give(std::unique_ptr<dom::parser> parser)
    {
        const std::lock_guard lock(m_mutex);
        if (!m_kept)
            m_kept = std::move(parser);
    }

    void clear()
    {
        std::unique_ptr<dom::parser> dropped;
        const std::lock_guard lock(m_mutex);
        dropped = std::move(m_kept); // freed after the lock is released
    }

private:
    std::mutex m_mutex;
    std::unique_ptr<dom::parser> m_kept;
};

struct ParserLoan {
    std::unique_ptr<dom::parser> parser = ParserCache::instance().take();
    ParserLoan() = default;
    ParserLoan(const ParserLoan &) = delete;
    ParserLoan &operator=(const ParserLoan &) = delete;
    ~ParserLoan() { ParserCache::instance().give(std::move(parser)); }
};

} // namespace

void releaseFileItemDecodeBuffers()
{
    ParserCache::instance().clear();
}

FileItemList decodeFileItemList(const QByteArray &answer, int threads)
{
    const ParserLoan loan;
    dom::parser &parser = *loan.parser;
    dom::element document;
    // An engine reply keeps spare bytes after its end (see kReplyBodyPadding); simdjson
    // then reads the 20 MB where they lie instead of copying them into a padded buffer.
    // data_ptr() only reads here (it has no const form; it never detaches).
    const bool padded
        = const_cast<QByteArray &>(answer).data_ptr().freeSpaceAtEnd() >= qsizetype(simdjson::SIMDJSON_PADDING);
    if (const auto error = parser.parse(answer.constData(), size_t(answer.size()), !padded).get(document))
        fail(QStringLiteral("FormatException: ") + QString::fromUtf8(simdjson::error_message(error)));
    dom::object root;
    if (document.get_object().get(root))
        typeError("operations/list", "Map<String, dynamic>");
    std::optional<dom::array> list;
    for (const dom::key_value_pair field : root) {
        if (field.key != "list")
            continue;
        dom::array array;
        if (field.value.get_array().get(array))
            typeError("list", "List<dynamic>");
        list = array; // a repeated key: the last one counts
    }
    if (!list)
        fail(QStringLiteral("required key 'list' is missing or null"));

    const std::vector<dom::element> entries(list->begin(), list->end());
    const size_t count = entries.size();
    // Building the items is mostly first touches of fresh memory; split over threads,
    // a big listing is ready in a fraction of the time. Small ones stay on one thread.
    constexpr size_t kPerThread = 20000;
    const size_t parts = std::clamp<size_t>(count / kPerThread, 1, size_t(std::max(threads, 1)));
    std::vector<FileItemList> built(parts);
    std::vector<std::optional<DecodeError>> errors(parts);
    const auto build = [&](size_t part) {
        const size_t begin = count * part / parts;
        const size_t end = count * (part + 1) / parts;
        TextPool pool;
        FileItemList &out = built[part];
        out.reserve(qsizetype(end - begin));
        try {
            for (size_t i = begin; i < end; ++i)
                out.append(readItem(entries[i], pool));
        } catch (const DecodeError &e) {
            errors[part] = e;
        }
    };
    std::vector<std::thread> helpers;
    for (size_t part = 1; part < parts; ++part)
        helpers.emplace_back(build, part);
    build(0);
    for (std::thread &helper : helpers)
        helper.join();
    for (const auto &error : errors)
        if (error)
            throw *error; // the first bad entry in the answer's order
    if (parts == 1)
        return std::move(built[0]);
    FileItemList items;
    items.reserve(qsizetype(count));
    for (FileItemList &part : built)
        items.append(std::move(part));
    return items;
}
