#pragma once

#include "util/json_fwd.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <optional>

// The fuzzer's bytes as a JSON value; nothing for bytes that are no JSON (the decoders
// never see those: the request frame rejects them first).
inline std::optional<Json> parseFuzzInput(const std::uint8_t *data, std::size_t size)
{
    try {
        return json::parse(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const DecodeError &) {
        return std::nullopt;
    }
}
