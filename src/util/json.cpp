#include "util/json.h"

#include <cmath>
#include <limits>

namespace json
{

Json parse(const QByteArray &text)
{
    try {
        return Json::parse(text.constBegin(), text.constEnd());
    } catch (const Json::exception &e) {
        throw DecodeError(QStringLiteral("FormatException: ") + QString::fromUtf8(e.what()));
    }
}

QByteArray dumpUtf8(const Json &value)
{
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

static DecodeError typeError(const Json &value, const QString &what, const char *expected)
{
    return DecodeError(QStringLiteral("type '%1' is not a subtype of type '%2' of '%3'")
                           .arg(typeName(value), QString::fromUtf8(expected), what));
}

qint64 toInteger(const Json &value, const QString &what)
{
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<qint64>();
    if (value.is_number_unsigned()) {
        const auto u = value.get<quint64>();
        if (u > quint64(std::numeric_limits<qint64>::max()))
            throw DecodeError(QStringLiteral("integer out of range for '%1'").arg(what));
        return qint64(u);
    }
    if (value.is_number_float()) {
        const double d = std::trunc(value.get<double>());
        // 2^63 is exactly representable; anything at or past it does not fit.
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
            throw DecodeError(QStringLiteral("integer out of range for '%1'").arg(what));
        return qint64(d);
    }
    throw typeError(value, what, "num");
}

qint64 toStrictInteger(const Json &value, const QString &what)
{
    if (!value.is_number_integer())
        throw typeError(value, what, "int");
    return toInteger(value, what);
}

QString toText(const Json &value, const QString &what)
{
    if (!value.is_string())
        throw typeError(value, what, "String");
    return QString::fromStdString(value.get_ref<const std::string &>());
}

void requireObject(const Json &value, const QString &what)
{
    if (!value.is_object())
        throw typeError(value, what, "Map<String, dynamic>");
}

static const Json *find(const Json &object, const char *key)
{
    if (!object.is_object())
        throw typeError(object, QString::fromUtf8(key), "Map<String, dynamic>");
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
        if (!v->is_number())
            throw typeError(*v, QString::fromUtf8(key), "num");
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
            throw typeError(*v, QString::fromUtf8(key), "bool");
        return v->get<bool>();
    }
    return std::nullopt;
}

qint64 integer(const Json &object, const char *key)
{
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

} // namespace json
