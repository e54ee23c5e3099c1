#pragma once

#include <QHash>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

// The operating system's protected storage for the user's secrets: connection passwords
// and the embedded engine's remote-control password. Secrets never go to the preference
// file or a log line.
class SecretStore
{
public:
    virtual ~SecretStore() = default;

    // nullopt when no secret is stored under `key`.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString secret) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
    // False once secrets live only in this process (no secret service answered).
    virtual bool isPersistent() const = 0;

    static QString connectionPasswordKey(const QString &displayName)
    {
        return QStringLiteral("connection/") + displayName;
    }
    static QString embeddedRcPasswordKey() { return QStringLiteral("embedded/rc-password"); }
};

// Secrets for the life of the process only (tests, and the fallback below).
class MemorySecretStore : public SecretStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString secret) override;
    QCoro::Task<> remove(QString key) override;
    bool isPersistent() const override { return false; }

private:
    QHash<QString, QString> m_secrets;
};

// The user's keyring through QtKeychain, entries under `service`. When the secret service
// fails or does not answer within `answerLimit` (a locked keyring whose prompt nobody
// answers), it says so once in the log and keeps secrets in memory for the rest of the
// run; it never falls back to writing them in the clear.
class KeychainSecretStore : public SecretStore
{
public:
    static constexpr std::chrono::milliseconds kAnswerLimit { 3000 };

    explicit KeychainSecretStore(
        QString service = QStringLiteral("Tarnwick"), std::chrono::milliseconds answerLimit = kAnswerLimit);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString secret) override;
    QCoro::Task<> remove(QString key) override;
    bool isPersistent() const override { return !m_fallback; }

private:
    void fallBack(const QString &why);

    QString m_service;
    std::chrono::milliseconds m_answerLimit;
    bool m_fallback = false;
    MemorySecretStore m_memory;
};

// The process's store: the keyring unless a test put another in its place.
SecretStore &secretStore();
void setSecretStore(std::shared_ptr<SecretStore> store);
