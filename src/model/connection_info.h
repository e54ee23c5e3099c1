#pragma once

#include "util/json_fwd.h"

#include <QHash>
#include <QString>

#include <memory>

// One engine endpoint: the embedded engine or an external one. The four *Controller
// texts are the connection editor's edit state; toJson copies them back into the fields.
class ConnectionInfo
{
public:
    static inline const QString kDefaultRemoteAddress = QStringLiteral("http://127.0.0.1:5572");
    static inline const QString kEmbeddedDisplayName = QStringLiteral("Embedded Rclone");

    struct Fields {
        bool isInternal = false;
        QString displayName;
        QString remoteAddress = kDefaultRemoteAddress;
        QString userName;
        QString password;
        bool useAccount = true;
        QString os;
        QString rcloneVersion;
    };

    ConnectionInfo()
        : ConnectionInfo(Fields {})
    {
    }
    explicit ConnectionInfo(Fields fields);

    static ConnectionInfo copy(const ConnectionInfo &source) { return ConnectionInfo(source.m_fields); }

    // Writes the edit texts back into their fields first, hence not const. The password
    // is never part of the JSON form.
    Json toJson();
    // Missing or null keys take their defaults; "Embedded Rclone" is always internal.
    // A value of the wrong type counts as missing: a hand-edited entry must not lose
    // the whole connection list.
    static ConnectionInfo fromJson(const Json &object);

    bool isInternal() const { return m_fields.isInternal; }
    const QString &displayName() const { return m_fields.displayName; }
    const QString &remoteAddress() const { return m_fields.remoteAddress; }
    const QString &userName() const { return m_fields.userName; }
    const QString &password() const { return m_fields.password; }
    bool useAccount() const { return m_fields.useAccount; }
    const QString &os() const { return m_fields.os; }
    const QString &rcloneVersion() const { return m_fields.rcloneVersion; }
    const Fields &fields() const { return m_fields; }

    void setIsInternal(bool v) { m_fields.isInternal = v; }
    void setDisplayName(const QString &v) { m_fields.displayName = v; }
    void setRemoteAddress(const QString &v) { m_fields.remoteAddress = v; }
    void setUserName(const QString &v) { m_fields.userName = v; }
    void setPassword(const QString &v) { m_fields.password = v; }
    void setUseAccount(bool v) { m_fields.useAccount = v; }
    // The engine reports macOS as "darwin"; the record keeps "macos".
    void setOs(const QString &v) { m_fields.os = v == QLatin1String("darwin") ? QStringLiteral("macos") : v; }
    void setRcloneVersion(const QString &v) { m_fields.rcloneVersion = v; }

    // Edit-field state of the connection editor.
    QString displayNameController;
    QString remoteAddressController;
    QString userNameController;
    QString passwordController;

    // The text models take no part in equality.
    friend bool operator==(const ConnectionInfo &a, const ConnectionInfo &b);

private:
    Fields m_fields;
};

using ConnectionInfoPtr = std::shared_ptr<ConnectionInfo>;

size_t qHash(const ConnectionInfo &connection, size_t seed = 0);
