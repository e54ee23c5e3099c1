#pragma once

#include <QString>

#include <stdexcept>

// A job's configuration that cannot be used: a text that is no JSON object, a key of the
// wrong type, a required key missing, or an enabled limit the engine would refuse.
class SyncJobConfigError : public std::runtime_error
{
public:
    enum class Kind {
        format, // text() says what is wrong
        invalidMaxAge, // value() holds the typed age
        invalidMaxSize, // value() holds the typed size
        invalidMaxDepth, // value() holds the typed depth
    };
    SyncJobConfigError(Kind kind, const QString &message, const QString &value = QString())
        : std::runtime_error(message.toStdString())
        , m_kind(kind)
        , m_value(value)
    {
    }
    Kind kind() const { return m_kind; }
    QString value() const { return m_value; }
    QString text() const { return QString::fromUtf8(what()); }

private:
    Kind m_kind;
    QString m_value;
};
