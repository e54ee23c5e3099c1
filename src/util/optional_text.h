#pragma once

#include <QSharedData>
#include <QString>

#include <optional>
#include <utility>

// An optional text in one pointer: absent it costs 8 bytes, and copies share one block.
// It reads as std::optional<QString> does. A record held 100,000 times over (a listing's
// items) keeps texts that are rarely set, or the same for every item, this way: one block
// for the whole listing instead of a 32-byte optional in each item.
class OptionalText
{
public:
    OptionalText() noexcept = default;
    OptionalText(std::nullopt_t) noexcept { }
    OptionalText(QString text)
        : m_box(new Box(std::move(text)))
    {
    }
    OptionalText(const std::optional<QString> &text)
        : m_box(text ? new Box(*text) : nullptr)
    {
    }

    bool has_value() const noexcept { return bool(m_box); }
    explicit operator bool() const noexcept { return has_value(); }
    // Only when has_value(), as with std::optional.
    const QString &operator*() const noexcept { return m_box->text; }
    const QString *operator->() const noexcept { return &m_box->text; }
    const QString &value() const;
    QString value_or(const QString &fallback) const { return m_box ? m_box->text : fallback; }
    void reset() noexcept { m_box.reset(); }

    operator std::optional<QString>() const { return m_box ? std::optional<QString>(m_box->text) : std::nullopt; }

    friend bool operator==(const OptionalText &a, const OptionalText &b) noexcept
    {
        return a.m_box == b.m_box || (a.m_box && b.m_box && a.m_box->text == b.m_box->text);
    }
    friend bool operator==(const OptionalText &a, const std::optional<QString> &b) noexcept
    {
        return a.has_value() == b.has_value() && (!b || *a == *b);
    }
    friend bool operator==(const OptionalText &a, const QString &b) noexcept { return a && *a == b; }
    friend bool operator==(const OptionalText &a, std::nullopt_t) noexcept { return !a; }

private:
    struct Box : QSharedData {
        explicit Box(QString text)
            : text(std::move(text))
        {
        }
        const QString text;
    };
    QExplicitlySharedDataPointer<const Box> m_box;
};
