#pragma once

#include "util/json_fwd.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// Builds a record's text form: "Type(field: value, …)", absent values as "null".
class RecordText
{
public:
    explicit RecordText(QString type)
        : m_type(std::move(type))
    {
    }

    RecordText &add(const char *name, const std::optional<qint64> &v)
    {
        return put(name, v ? QString::number(*v) : null());
    }
    RecordText &add(const char *name, const std::optional<double> &v) { return put(name, v ? number(*v) : null()); }
    RecordText &add(const char *name, const std::optional<bool> &v) { return put(name, v ? flag(*v) : null()); }
    RecordText &add(const char *name, const std::optional<QString> &v) { return put(name, v ? *v : null()); }
    RecordText &add(const char *name, bool v) { return put(name, flag(v)); }
    RecordText &add(const char *name, qint64 v) { return put(name, QString::number(v)); }
    RecordText &add(const char *name, const QString &v) { return put(name, v); }
    RecordText &addRaw(const char *name, const QString &v) { return put(name, v); }

    QString text() const { return m_type + QLatin1Char('(') + m_fields.join(QStringLiteral(", ")) + QLatin1Char(')'); }

    // A double always shows a fraction part ("5.0"), as an integer never does.
    static QString number(double v);
    static QString flag(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
    static QString null() { return QStringLiteral("null"); }
    // A JSON value in the ordinary text form of a map or list ("{a: 1}", "[1, 2]").
    static QString value(const Json &v);

private:
    RecordText &put(const char *name, const QString &v)
    {
        m_fields.append(QString::fromUtf8(name) + QStringLiteral(": ") + v);
        return *this;
    }
    QString m_type;
    QStringList m_fields;
};
