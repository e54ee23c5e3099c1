/*
 * Reads JSON text into an ordered tree and takes typed values out of it. parse tries simdjson
 * through parseFast, whose result fromElement copies into the tree, and falls back to nlohmann's
 * reader. The opt readers look a key up with find, which treats a missing key and null alike, and
 * then check or convert the value; the required forms call them and throw when nothing comes back.
 * The one lasting state is a simdjson parser for each thread.
 */
#include "util/json.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <simdjson.h>

namespace json
{

namespace
{

namespace dom = simdjson::dom;

// Recurses once per level of nesting and copies every string, so the result owns its data and
// stays valid after the parser's memory is used again.
Json fromElement(dom::element element)
{
    switch (element.type()) {
    case dom::element_type::OBJECT: {
        Json object = Json::object();
        // operator[], as nlohmann's own reader: a repeated key keeps its first place and
        // takes the last value.
        for (const dom::key_value_pair field : dom::object(element))
            object[std::string(field.key)] = fromElement(field.value);
        return object;
    }
    case dom::element_type::ARRAY: {
        const dom::array items(element);
        Json array = Json::array();
        // The element count is known beforehand, so the array is sized once instead of moving its
        // items as it grows.
        array.get_ref<Json::array_t &>().reserve(items.size());
        for (const dom::element item : items)
            array.push_back(fromElement(item));
        return array;
    }
    case dom::element_type::STRING: return Json(std::string(std::string_view(element)));
    case dom::element_type::INT64: {
        // nlohmann reads an integer without a sign as unsigned ("-0" too is 0 here, where
        // nlohmann keeps it signed: the same value either way).
        const std::int64_t value = std::int64_t(element);
        return value >= 0 ? Json(std::uint64_t(value)) : Json(value);
    }
    // simdjson gives this type only to integers above 2^63 - 1, which do not fit the signed case.
    case dom::element_type::UINT64: return Json(std::uint64_t(element));
    case dom::element_type::DOUBLE: return Json(double(element));
    case dom::element_type::BOOL: return Json(bool(element));
    case dom::element_type::NULL_VALUE: break;
    }
    return Json(nullptr);
}

// The engine's answers of up to this size are read by simdjson; its parser keeps the
// memory of the largest one for the next, on each thread.
constexpr std::size_t kFastParseLimit = 256 * 1024;

// The same tree as nlohmann's reader gives, several times faster to read; none for a text
// simdjson refuses or reads otherwise, which nlohmann then reads (or refuses, with its own
// message).
std::optional<Json> parseFast(const QByteArray &text)
{
    // A larger text goes straight to nlohmann: 262144 bytes are still read here, 262145 are not.
    // The parser below is given the same limit.
    if (std::size_t(text.size()) > kFastParseLimit)
        return std::nullopt;
    // The parser owns the memory that root points into, and the next parse on this thread
    // overwrites it. The tree must therefore be copied out before returning, and no dom::element
    // may be kept.
    thread_local dom::parser parser(kFastParseLimit);
    // An engine reply keeps spare bytes after its end (kReplyBodyPadding): read in place.
    const bool padded
        = const_cast<QByteArray &>(text).data_ptr().freeSpaceAtEnd() >= qsizetype(simdjson::SIMDJSON_PADDING);
    dom::element root;
    // simdjson reads in blocks that may run past the end of the text. Without enough spare bytes
    // there, the last argument is true and it first copies the text into a padded buffer of its
    // own.
    if (parser.parse(text.constData(), std::size_t(text.size()), !padded).get(root) != simdjson::SUCCESS)
        return std::nullopt;
    return fromElement(root);
}

} // namespace

Json parse(const QByteArray &text)
{
    if (std::optional<Json> fast = parseFast(text))
        return std::move(*fast);
    // A text that is no JSON, an empty one included, is read a second time here just to fail with
    // nlohmann's message. Its exception becomes a DecodeError, so callers have one type to catch.
    try {
        return Json::parse(text.constBegin(), text.constEnd());
    } catch (const Json::exception &e) {
        throw DecodeError(QStringLiteral("FormatException: ") + QString::fromUtf8(e.what()));
    }
}

QByteArray dumpUtf8(const Json &value)
{
    // An indent of -1 writes everything on one line. The replace handler puts U+FFFD where a
    // string holds invalid UTF-8; the default handler would throw instead.
    return QByteArray::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QString dump(const Json &value)
{
    return QString::fromUtf8(dumpUtf8(value));
}

Json fromText(const QString &text)
{
    return Json(text.toStdString());
}

QString typeName(const Json &value)
{
    return QString::fromUtf8(value.type_name());
}

// Builds the error and leaves the throwing to the caller. A string under "size" where a number is
// expected gives "type 'string' is not a subtype of type 'num' of 'size'".
static DecodeError jsonTypeError(const Json &value, const QString &what, const char *expected)
{
    return DecodeError(QStringLiteral("type '%1' is not a subtype of type '%2' of '%3'")
                           .arg(typeName(value), QString::fromUtf8(expected), what));
}

qint64 toInteger(const Json &value, const QString &what)
{
    // is_number_integer is true for unsigned values as well, so these are excluded here and get
    // their own range check below.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<qint64>();
    if (value.is_number_unsigned()) {
        const auto u = value.get<quint64>();
        // Without this check 9223372036854775808 would turn into a negative number.
        if (u > quint64(std::numeric_limits<qint64>::max()))
            throw DecodeError(QStringLiteral("integer out of range for '%1'").arg(what));
        return qint64(u);
    }
    if (value.is_number_float()) {
        // The fraction goes before the range is tested. The test is a negated "in range", so that
        // NaN, which fails every comparison, throws as well.
        const double d = std::trunc(value.get<double>());
        // 2^63 is exactly representable; anything at or past it does not fit.
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
            throw DecodeError(QStringLiteral("integer out of range for '%1'").arg(what));
        return qint64(d);
    }
    throw jsonTypeError(value, what, "num");
}

qint64 toStrictInteger(const Json &value, const QString &what)
{
    // Signed and unsigned integers both pass; 3.0 is stored as a float and is refused, though
    // toInteger would take it.
    if (!value.is_number_integer())
        throw jsonTypeError(value, what, "int");
    return toInteger(value, what);
}

QString toText(const Json &value, const QString &what)
{
    if (!value.is_string())
        throw jsonTypeError(value, what, "String");
    return QString::fromStdString(value.get_ref<const std::string &>());
}

void requireObject(const Json &value, const QString &what)
{
    if (!value.is_object())
        throw jsonTypeError(value, what, "Map<String, dynamic>");
}

// The pointer leads into the object itself, so it holds only while that object lives unchanged. A
// value that is no object throws under the name of the key being looked up.
static const Json *find(const Json &object, const char *key)
{
    if (!object.is_object())
        throw jsonTypeError(object, QString::fromUtf8(key), "Map<String, dynamic>");
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

std::optional<qint64> optInteger(const Json &object, const char *key)
{
    if (const Json *v = find(object, key))
        return toInteger(*v, QString::fromUtf8(key));
    return std::nullopt;
}

std::optional<qint64> optStrictInteger(const Json &object, const char *key)
{
    if (const Json *v = find(object, key))
        return toStrictInteger(*v, QString::fromUtf8(key));
    return std::nullopt;
}

std::optional<double> optDouble(const Json &object, const char *key)
{
    if (const Json *v = find(object, key)) {
        // Integers count as numbers too, so 3 is read as 3.0.
        if (!v->is_number())
            throw jsonTypeError(*v, QString::fromUtf8(key), "num");
        return v->get<double>();
    }
    return std::nullopt;
}

std::optional<QString> optText(const Json &object, const char *key)
{
    if (const Json *v = find(object, key))
        return toText(*v, QString::fromUtf8(key));
    return std::nullopt;
}

std::optional<bool> optBool(const Json &object, const char *key)
{
    if (const Json *v = find(object, key)) {
        if (!v->is_boolean())
            throw jsonTypeError(*v, QString::fromUtf8(key), "bool");
        return v->get<bool>();
    }
    return std::nullopt;
}

qint64 integer(const Json &object, const char *key)
{
    // An empty result can only mean a missing key or null here, since a value of the wrong type
    // has already thrown.
    if (auto v = optInteger(object, key))
        return *v;
    throw DecodeError(QStringLiteral("required key '%1' is missing or null").arg(QString::fromUtf8(key)));
}

QString text(const Json &object, const char *key)
{
    if (auto v = optText(object, key))
        return *v;
    throw DecodeError(QStringLiteral("required key '%1' is missing or null").arg(QString::fromUtf8(key)));
}

QString textOrEmpty(const Json &object, const char *key)
{
    // Calls nlohmann's own find, which gives end() on a value that is no object, so such a value
    // yields an empty string where the other readers throw.
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get_ref<const std::string &>())
                                                 : QString();
}

bool boolean(const Json &object, const char *key)
{
    if (auto v = optBool(object, key))
        return *v;
    throw DecodeError(QStringLiteral("required key '%1' is missing or null").arg(QString::fromUtf8(key)));
}

} // namespace json
