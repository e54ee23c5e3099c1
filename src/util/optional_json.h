#pragma once

#include "util/json_fwd.h"

#include <memory>

// An optional JSON value that a header can hold as a member without the whole JSON
// library: the value lives behind a pointer and is copied and compared as a value, as
// std::optional<Json> would be.
class OptionalJson
{
public:
    OptionalJson();
    OptionalJson(const Json &value); // NOLINT(google-explicit-constructor): as std::optional
    OptionalJson(const OptionalJson &other);
    OptionalJson(OptionalJson &&other) noexcept;
    OptionalJson &operator=(const OptionalJson &other);
    OptionalJson &operator=(OptionalJson &&other) noexcept;
    ~OptionalJson();

    explicit operator bool() const { return m_value != nullptr; }
    bool has_value() const { return m_value != nullptr; }
    const Json &operator*() const { return *m_value; }
    const Json *operator->() const { return m_value.get(); }

    friend bool operator==(const OptionalJson &a, const OptionalJson &b);

private:
    std::unique_ptr<Json> m_value;
};
