#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// One column of a database record: a typed value and whether it is set. A set field may
// hold nothing (written as NULL); an unset field is left out of inserts and updates.
template <typename T> class ColumnField
{
public:
    ColumnField() = default;

    bool isSet() const { return m_set; }
    // nullopt when unset or set to nothing.
    const std::optional<T> &value() const { return m_value; }
    T valueOr(T fallback) const { return m_value.value_or(std::move(fallback)); }

    void set(std::optional<T> value)
    {
        m_set = true;
        m_value = std::move(value);
    }
    void unset()
    {
        m_set = false;
        m_value.reset();
    }
    ColumnField &operator=(T value)
    {
        set(std::move(value));
        return *this;
    }

    QVariant toVariant() const { return m_value ? QVariant::fromValue(*m_value) : QVariant(); }
    // A text field takes another kind's text form; an integer field takes nothing for a
    // value that is no integer.
    void setFromVariant(const QVariant &v)
    {
        if (v.isNull()) {
            set(std::nullopt);
            return;
        }
        if constexpr (std::is_same_v<T, QString>) {
            set(v.toString());
        } else {
            bool ok = false;
            const qint64 n = v.toLongLong(&ok);
            set(ok ? std::optional<T>(n) : std::nullopt);
        }
    }
    // For text forms in logs: the value, or "null".
    QString text() const
    {
        if (!m_value)
            return QStringLiteral("null");
        if constexpr (std::is_same_v<T, QString>)
            return *m_value;
        else
            return QString::number(*m_value);
    }

    friend bool operator==(const ColumnField &, const ColumnField &) = default;

private:
    bool m_set = false;
    std::optional<T> m_value;
};
