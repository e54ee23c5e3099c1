// Any text: json::parse gives the tree nlohmann's own reader gives (the same values of the
// same JSON types, integers told from fractions, keys in the same order), or refuses it as
// nlohmann does. Whether an integer is held signed or unsigned is no difference ("-0").
#include "util/json.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

bool sameTree(const Json &a, const Json &b)
{
    if (a.is_number_integer() && b.is_number_integer())
        return a == b;
    if (a.type() != b.type())
        return false;
    if (a.is_object()) {
        if (a.size() != b.size())
            return false;
        for (auto ai = a.begin(), bi = b.begin(); ai != a.end(); ++ai, ++bi)
            if (ai.key() != bi.key() || !sameTree(ai.value(), bi.value()))
                return false;
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!sameTree(a[i], b[i]))
                return false;
        return true;
    }
    if (a.is_number_float())
        return a.dump() == b.dump();
    return a == b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    std::optional<Json> reference;
    try {
        reference = Json::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const Json::exception &) {
    }
    try {
        const Json parsed = json::parse(bytes);
        if (!reference || !sameTree(parsed, *reference))
            std::abort();
    } catch (const DecodeError &) {
        if (reference)
            std::abort();
    }
    return 0;
}
