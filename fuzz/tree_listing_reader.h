#pragma once

// The listing reader the application had before ListingReader: simdjson's whole tree of
// the answer, then the items. Kept here as the reference the differential target holds
// the new reader to. One fault is mended here as in the new reader: QString::fromUtf8
// dropped a leading U+FEFF, so a file whose name began with one was listed, and then
// asked for, under another name.
#include "model/file_item.h"

#include <QStringDecoder>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <simdjson.h>

namespace treeListing
{

// The DOM parser picks the fastest kernel of this CPU at run time (AVX2 and up); the
// on-demand API would be fixed at the baseline x86-64 kernel by our compile flags.
namespace dom = simdjson::dom;

[[noreturn]] inline void fail(const QString &message)
{
    throw DecodeError(message);
}

inline QString toQString(std::string_view text)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(text.data(), qsizetype(text.size())));
}

[[noreturn]] inline void typeError(std::string_view key, const char *expected)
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

inline std::string_view readText(dom::element value, std::string_view key)
{
    std::string_view text;
    if (value.get_string().get(text))
        typeError(key, "String");
    return text;
}

inline std::optional<QString> readOptText(dom::element value, std::string_view key)
{
    if (value.is_null())
        return std::nullopt;
    return toQString(readText(value, key));
}

inline bool readBool(dom::element value, std::string_view key)
{
    bool flag = false;
    if (value.get_bool().get(flag))
        typeError(key, "bool");
    return flag;
}

// Any JSON number; a fraction is truncated toward zero, as the engine's sizes may be
// written as 12.0.
inline qint64 readInteger(dom::element value, std::string_view key)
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

inline FileItemPtr readItem(dom::element value, TextPool &pool)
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

inline FileItemList decodeWithTree(const QByteArray &answer)
{
    dom::parser parser;
    dom::element document;
    if (const auto error = parser.parse(answer.constData(), size_t(answer.size()), true).get(document))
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

    FileItemList items;
    TextPool pool;
    for (const dom::element entry : *list)
        items.append(readItem(entry, pool));
    return items;
}

} // namespace treeListing
