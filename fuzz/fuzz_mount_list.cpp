// Active mounts: any mount/listmounts answer decodes to a list or to an error.
#include "model/mount_point.h"
#include "util/json.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const QList<MountPoint> points = MountPoint::decodeList(json::parse(bytes));
        for (const MountPoint &p : points)
            (void)(p.fs.size() + p.mountPoint.size());
    } catch (const DecodeError &) {
    } catch (const Json::exception &) {
    }
    return 0;
}
