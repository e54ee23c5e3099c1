// Answers of "config/listremotes" and "config/get": a bad answer becomes the call's
// fallback (a DecodeError), never a crash; any configuration gives a list entry.
#include "controller/fetch_remote_list.h"
#include "util/json.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        for (const QString &name : decodeRemoteNames(bytes))
            (void)RemoteItem(name, QString()).iconAsset();
    } catch (const DecodeError &) {
    }
    try {
        const Json config = decodeRemoteConfig(bytes, QStringLiteral("fuzz"));
        const RemoteItem item = remoteItemFromConfig(QStringLiteral("fuzz"), config);
        (void)item.iconAsset();
        (void)item.toString();
    } catch (const DecodeError &) {
    }
    return 0;
}
