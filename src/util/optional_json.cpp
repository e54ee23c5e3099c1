/*
 * Holds the copying and comparing of the heap-held value. These members are defined here because
 * creating, copying and destroying a Json needs its full type.
 */
#include "util/optional_json.h"

#include "util/json.h"

OptionalJson::OptionalJson() = default;

OptionalJson::OptionalJson(const Json &value)
    : m_value(std::make_unique<Json>(value))
{
}

OptionalJson::OptionalJson(const OptionalJson &other)
    : m_value(other.m_value ? std::make_unique<Json>(*other.m_value) : nullptr)
{
}

OptionalJson::OptionalJson(OptionalJson &&other) noexcept = default;

OptionalJson &OptionalJson::operator=(const OptionalJson &other)
{
    if (this != &other)
        m_value = other.m_value ? std::make_unique<Json>(*other.m_value) : nullptr;
    return *this;
}

OptionalJson &OptionalJson::operator=(OptionalJson &&other) noexcept = default;

OptionalJson::~OptionalJson() = default;

bool operator==(const OptionalJson &a, const OptionalJson &b)
{
    // Two absent values are equal; an absent one differs from any present one, even a present JSON
    // null.
    if (!a.m_value || !b.m_value)
        return !a.m_value && !b.m_value;
    return *a.m_value == *b.m_value;
}
