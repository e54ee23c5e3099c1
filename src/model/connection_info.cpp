/*
 * Holds one connection twice over, as stored fields and as the editor's texts, and converts it to
 * and from JSON. The constructor fills the texts from the fields and toJson copies them back. The
 * setters change the fields alone, so a name, address, user or password set that way is
 * overwritten by the older text at the next toJson.
 */
#include "model/connection_info.h"

#include "util/json.h"

// The texts are declared before m_fields and therefore initialised first, while `fields` is still
// whole; declaring m_fields ahead of them would copy from moved-out strings.
ConnectionInfo::ConnectionInfo(Fields fields)
    : displayNameController(fields.displayName)
    , remoteAddressController(fields.remoteAddress)
    , userNameController(fields.userName)
    , passwordController(fields.password)
    , m_fields(std::move(fields))
{
}

Json ConnectionInfo::toJson()
{
    m_fields.displayName = displayNameController;
    m_fields.remoteAddress = remoteAddressController;
    m_fields.userName = userNameController;
    // The password is taken over into the field although it is not written below, so password()
    // returns the edited text after a save.
    m_fields.password = passwordController;
    Json out = Json::object();
    out["isInternal"] = m_fields.isInternal;
    out["displayName"] = m_fields.displayName.toStdString();
    out["remoteAddress"] = m_fields.remoteAddress.toStdString();
    out["userName"] = m_fields.userName.toStdString();
    out["useAccount"] = m_fields.useAccount;
    out["os"] = m_fields.os.toStdString();
    out["rcloneVersion"] = m_fields.rcloneVersion.toStdString();
    return out;
}

static QString textOr(const Json &object, const char *key, const QString &fallback)
{
    auto it = object.find(key);
    // The type is checked before get(), which throws on a mismatch.
    if (it == object.end() || !it->is_string())
        return fallback;
    return QString::fromStdString(it->get<std::string>());
}

static bool boolOr(const Json &object, const char *key, bool fallback)
{
    auto it = object.find(key);
    if (it == object.end() || !it->is_boolean())
        return fallback;
    return it->get<bool>();
}

ConnectionInfo ConnectionInfo::fromJson(const Json &object)
{
    if (!object.is_object())
        return ConnectionInfo();
    Fields f;
    f.displayName = textOr(object, "displayName", {});
    // The name outranks the stored flag: an entry named "Embedded Rclone" with isInternal false
    // still comes out internal.
    f.isInternal = f.displayName == kEmbeddedDisplayName ? true : boolOr(object, "isInternal", false);
    f.remoteAddress = textOr(object, "remoteAddress", kDefaultRemoteAddress);
    f.userName = textOr(object, "userName", {});
    f.password = textOr(object, "password", {});
    f.useAccount = boolOr(object, "useAccount", true);
    f.os = textOr(object, "os", {});
    f.rcloneVersion = textOr(object, "rcloneVersion", {});
    return ConnectionInfo(std::move(f));
}

bool operator==(const ConnectionInfo &a, const ConnectionInfo &b)
{
    // Compares the stored fields, so text typed in the editor makes no difference until toJson has
    // run.
    const auto &x = a.m_fields;
    const auto &y = b.m_fields;
    return x.isInternal == y.isInternal && x.displayName == y.displayName && x.remoteAddress == y.remoteAddress
        && x.userName == y.userName && x.password == y.password && x.useAccount == y.useAccount && x.os == y.os
        && x.rcloneVersion == y.rcloneVersion;
}

size_t qHash(const ConnectionInfo &c, size_t seed)
{
    // Must cover the same fields as operator==. Changing a field of a connection that serves as a
    // hash key would make it unfindable.
    const auto &f = c.fields();
    return qHashMulti(seed, f.isInternal, f.displayName, f.remoteAddress, f.userName, f.password, f.useAccount, f.os,
        f.rcloneVersion);
}
