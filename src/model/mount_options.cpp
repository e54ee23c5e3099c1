#include "model/mount_options.h"

namespace
{

bool requiredBool(const Json &o, const char *key)
{
    const auto v = json::optBool(o, key);
    if (!v)
        throw DecodeError(QStringLiteral("required key '%1' is missing or null").arg(QLatin1String(key)));
    return *v;
}

qint64 requiredStrictInteger(const Json &o, const char *key)
{
    const auto v = json::optStrictInteger(o, key);
    if (!v)
        throw DecodeError(QStringLiteral("required key '%1' is missing or null").arg(QLatin1String(key)));
    return *v;
}

const Json &section(const Json &o, const char *key)
{
    const auto it = o.find(key);
    if (it == o.end())
        throw DecodeError(QStringLiteral("required key '%1' is missing").arg(QLatin1String(key)));
    json::requireObject(*it, QString::fromLatin1(key));
    return *it;
}

} // namespace

MountOption MountOption::decode(const Json &o)
{
    json::requireObject(o, QStringLiteral("mount"));
    MountOption m;
    m.allowOther = requiredBool(o, "AllowOther");
    m.volumeName = json::text(o, "VolumeName");
    m.networkMode = json::optBool(o, "NetworkMode").value_or(false);
    m.volumeNameController = m.volumeName;
    return m;
}

MountOption MountOption::copy() const
{
    MountOption m = *this;
    m.volumeNameController = volumeName;
    return m;
}

QString VFSOption::cacheModeFrom(const Json &value)
{
    static const char *const modes[] = { "off", "minimal", "writes", "full" };
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number_integer()) {
        // Unsigned first: a huge positive number must not wrap to a valid mode.
        if (value.is_number_unsigned()) {
            const auto n = value.get<std::uint64_t>();
            return QString::fromLatin1(n <= 3 ? modes[n] : "writes");
        }
        const auto n = value.get<std::int64_t>();
        return QString::fromLatin1(n >= 0 && n <= 3 ? modes[n] : "writes");
    }
    return QStringLiteral("writes");
}

VFSOption VFSOption::decode(const Json &o)
{
    json::requireObject(o, QStringLiteral("vfs"));
    VFSOption v;
    v.readOnly = requiredBool(o, "ReadOnly");
    v.dirCacheTime = requiredStrictInteger(o, "DirCacheTime");
    const auto mode = o.find("CacheMode");
    v.cacheMode = cacheModeFrom(mode == o.end() ? Json() : *mode);
    v.cacheMaxAge = requiredStrictInteger(o, "CacheMaxAge");
    v.cacheMaxSize = requiredStrictInteger(o, "CacheMaxSize");
    v.dirPerms = requiredStrictInteger(o, "DirPerms");
    v.filePerms = requiredStrictInteger(o, "FilePerms");
    return v.copy();
}

VFSOption VFSOption::copy() const
{
    VFSOption v = *this;
    v.cacheMaxAgeController = QString::number(cacheMaxAge);
    v.cacheMaxSizeController = QString::number(cacheMaxSize);
    v.dirCacheTimeController = QString::number(dirCacheTime);
    v.dirPermsController = QString::number(dirPerms);
    v.filePermsController = QString::number(filePerms);
    return v;
}

QStringList MountOptions::defaultCacheModes()
{
    return { QStringLiteral("off"), QStringLiteral("minimal"), QStringLiteral("writes"), QStringLiteral("full") };
}

MountOptions MountOptions::decode(const Json &o)
{
    json::requireObject(o, QStringLiteral("mount options"));
    MountOptions m;
    m.mount = MountOption::decode(section(o, "mount"));
    m.vfs = VFSOption::decode(section(o, "vfs"));
    const auto types = o.find("mountTypes");
    if (types == o.end() || !types->is_array())
        throw DecodeError(QStringLiteral("'mountTypes' is missing or not an array"));
    for (const Json &type : *types)
        m.mountTypes.append(json::toText(type, QStringLiteral("mountTypes")));
    return m;
}

std::optional<MountOptions> MountOptions::fromJson(const Json &object, QString *error)
{
    try {
        return decode(object);
    } catch (const DecodeError &e) {
        if (error)
            *error = e.text();
        return std::nullopt;
    }
}

MountOptions MountOptions::copy() const
{
    MountOptions m;
    m.mount = mount.copy();
    m.vfs = vfs.copy();
    m.mountTypes = mountTypes;
    return m;
}
