/*
 * Brings in the full nlohmann library and turns optionals into JSON values: an empty one becomes
 * null, and text is stored as UTF-8.
 */
#pragma once

#include "util/json_fwd.h"

#include <QString>

#include <optional>

#include <nlohmann/json.hpp>

namespace json
{

inline Json orNull(const std::optional<qint64> &v)
{
    return v ? Json(*v) : Json();
}
inline Json orNull(const std::optional<double> &v)
{
    return v ? Json(*v) : Json();
}
inline Json orNull(const std::optional<bool> &v)
{
    return v ? Json(*v) : Json();
}
inline Json orNull(const std::optional<QString> &v)
{
    return v ? Json(v->toStdString()) : Json();
}

} // namespace json
