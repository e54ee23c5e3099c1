#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

#include <nlohmann/json_fwd.hpp>

// What a header needs to name the JSON value type and declare what reads it; the whole
// library comes with util/json.h. Nearly every unit includes some header that names a JSON
// value and few of them build or read one, while the library's header costs each unit
// that includes it seconds of compiling.

// Engine answers are decoded with nlohmann's ordered JSON: it tells an integer from a
// fraction, keeps 64-bit integers exact and writes keys in the order they were set.
using Json = nlohmann::ordered_json;

// A value of the wrong JSON type, or a required key that is missing or null.
class DecodeError : public std::runtime_error
{
public:
    explicit DecodeError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
    QString text() const { return QString::fromUtf8(what()); }
};

namespace json
{

Json parse(const QByteArray &text); // throws DecodeError for text that is no JSON
QString dump(const Json &value); // compact UTF-8 text
QByteArray dumpUtf8(const Json &value); // the same, as bytes (a request body)
Json fromText(const QString &text); // a JSON string value
QString typeName(const Json &value);

// Readers of one key of an object. A missing key or JSON null gives nullopt; a value of
// another type throws DecodeError naming the key.
// Any number; a fraction is truncated toward zero (2.9 → 2, -2.9 → -2).
std::optional<qint64> optInteger(const Json &object, const char *key);
// A JSON integer only: a number with a fraction is an error, not truncated.
std::optional<qint64> optStrictInteger(const Json &object, const char *key);
std::optional<double> optDouble(const Json &object, const char *key);
std::optional<QString> optText(const Json &object, const char *key);
std::optional<bool> optBool(const Json &object, const char *key);

qint64 integer(const Json &object, const char *key); // required forms of the above
QString text(const Json &object, const char *key);
bool boolean(const Json &object, const char *key);
// A string value, else empty (a missing key, null or another type alike): for keys an answer
// may leave out or fill with something else.
QString textOrEmpty(const Json &object, const char *key);

// The value itself (not a key of an object).
qint64 toInteger(const Json &value, const QString &what);
qint64 toStrictInteger(const Json &value, const QString &what);
QString toText(const Json &value, const QString &what);

void requireObject(const Json &value, const QString &what);

} // namespace json
