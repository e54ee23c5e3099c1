/*
 * Reads an engine's mount and cache defaults from JSON into typed records and starts the edit
 * texts from them. decode is strict and throws DecodeError on the first value it refuses; fromJson
 * turns that into nullopt and a message. withEngineDefaults works on the raw map and fills gaps,
 * so that a map lacking a section or key can still be decoded afterwards. The copy methods keep
 * the values but reset the edit texts.
 */
#include "model/mount_options.h"

#include "util/json.h"

namespace
{

qint64 requiredStrictInteger(const Json &o, const char *key)
{
    const auto v = json::optStrictInteger(o, key);
    if (!v)
        throw DecodeError(QStringLiteral("required key '%1' is missing or null").arg(QLatin1String(key)));
    return *v;
}

// The result refers into `o`, so `o` must outlive it.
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
    m.allowOther = json::boolean(o, "AllowOther");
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
    // The index is the engine's number for the mode, so the order matters: 3 gives "full", while
    // 4, -1 and 2.5 all end as "writes".
    static const char *const modes[] = { "off", "minimal", "writes", "full" };
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number_integer()) {
        // Unsigned first: a huge positive number must not wrap to a valid mode.
        if (value.is_number_unsigned()) {
            const auto n = value.get<std::uint64_t>();
            return QString::fromLatin1(n <= 3 ? modes[n] : "writes");
        }
        // A Json made from a signed C++ integer is held as signed even when it is not negative, so
        // 0 to 3 have to be accepted here too.
        const auto n = value.get<std::int64_t>();
        return QString::fromLatin1(n >= 0 && n <= 3 ? modes[n] : "writes");
    }
    return QStringLiteral("writes");
}

VFSOption VFSOption::decode(const Json &o)
{
    json::requireObject(o, QStringLiteral("vfs"));
    VFSOption v;
    v.readOnly = json::boolean(o, "ReadOnly");
    v.dirCacheTime = requiredStrictInteger(o, "DirCacheTime");
    const auto mode = o.find("CacheMode");
    v.cacheMode = cacheModeFrom(mode == o.end() ? Json() : *mode);
    v.cacheMaxAge = requiredStrictInteger(o, "CacheMaxAge");
    v.cacheMaxSize = requiredStrictInteger(o, "CacheMaxSize");
    v.dirPerms = requiredStrictInteger(o, "DirPerms");
    v.filePerms = requiredStrictInteger(o, "FilePerms");
    // copy fills the edit texts from the numbers just read, so a decoded and a copied VFSOption
    // start alike.
    return v.copy();
}

// Numbers become decimal text, permissions included: 0777 gives "511" and 0666 gives "438".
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

// Only a DecodeError is caught; another exception passes through. `error` is written on failure
// alone and may be null.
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

Json MountOptions::withEngineDefaults(const Json &object, QStringList *replaced)
{
    if (!object.is_object())
        return object;
    enum class Kind { boolean, integer, text };
    // The durations in the table start as qint64 because 300 * 1000 * 1000 * 1000 would overflow a
    // 32-bit int.
    struct Default {
        const char *section;
        const char *key;
        Kind kind;
        Json value;
    };
    // The engine's own defaults (rclone's mount and VFS options). The cache mode is read
    // leniently already (cacheModeFrom).
    static const Default defaults[] = {
        { "mount", "AllowOther", Kind::boolean, false },
        { "mount", "VolumeName", Kind::text, "" },
        { "vfs", "ReadOnly", Kind::boolean, false },
        { "vfs", "DirCacheTime", Kind::integer, qint64(300) * 1000 * 1000 * 1000 }, // 5 minutes
        { "vfs", "CacheMaxAge", Kind::integer, qint64(3600) * 1000 * 1000 * 1000 }, // 1 hour
        { "vfs", "CacheMaxSize", Kind::integer, -1 }, // no limit
        { "vfs", "DirPerms", Kind::integer, 0777 },
        { "vfs", "FilePerms", Kind::integer, 0666 },
    };
    Json out = object;
    for (const Default &d : defaults) {
        // operator[] adds an absent section as null, which is then made an object. Without "vfs",
        // its six keys are thus found missing, set and named one by one.
        Json &section = out[d.section];
        if (!section.is_object())
            section = Json::object();
        bool usable = false;
        // A reader that throws and one that returns nothing both mean that the default is needed;
        // without the catch, one value of the wrong kind would end the whole repair.
        try {
            switch (d.kind) {
            case Kind::boolean: usable = json::optBool(section, d.key).has_value(); break;
            case Kind::integer: usable = json::optStrictInteger(section, d.key).has_value(); break;
            case Kind::text: usable = json::optText(section, d.key).has_value(); break;
            }
        } catch (const DecodeError &) {
            usable = false;
        }
        if (usable)
            continue;
        section[d.key] = d.value;
        if (replaced)
            replaced->append(QStringLiteral("%1.%2").arg(QLatin1String(d.section), QLatin1String(d.key)));
    }
    const auto types = out.find("mountTypes");
    // An empty array lets decode go on with no mount types; the elements of an existing array are
    // not checked here.
    if (types == out.end() || !types->is_array()) {
        out["mountTypes"] = Json::array();
        if (replaced)
            replaced->append(QStringLiteral("mountTypes"));
    }
    return out;
}

MountOptions MountOptions::copy() const
{
    // Starts from a new object rather than *this, so mountType and cacheMode stay empty and
    // cacheModes is the default list again.
    MountOptions m;
    m.mount = mount.copy();
    m.vfs = vfs.copy();
    m.mountTypes = mountTypes;
    return m;
}
