/*
 * Turns the engine's answer on active mounts into MountPoint values, one per array element. An
 * empty array gives an empty list; a missing one throws, and so does a bad element, without a
 * partial result.
 */
#include "model/mount_point.h"

#include "util/json.h"

MountPoint MountPoint::decode(const Json &o)
{
    json::requireObject(o, QStringLiteral("MountPoint"));
    return MountPoint { json::text(o, "Fs"), json::text(o, "MountPoint") };
}

QList<MountPoint> MountPoint::decodeList(const Json &answer)
{
    json::requireObject(answer, QStringLiteral("mount/listmounts"));
    const auto it = answer.find("mountPoints");
    if (it == answer.end() || !it->is_array())
        throw DecodeError(QStringLiteral("'mountPoints' is missing or not an array"));
    QList<MountPoint> points;
    for (const Json &element : *it)
        points.append(decode(element));
    return points;
}
