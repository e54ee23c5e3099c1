#include "controller/secret_store.h"

#include "util/app_log.h"

#include <QCoroSignal>

#include <qt6keychain/keychain.h>

QCoro::Task<std::optional<QString>> MemorySecretStore::read(QString key)
{
    const auto it = m_secrets.constFind(key);
    std::optional<QString> secret;
    if (it != m_secrets.constEnd())
        secret = *it;
    co_return secret;
}

QCoro::Task<> MemorySecretStore::write(QString key, QString secret)
{
    m_secrets.insert(key, secret);
    co_return;
}

QCoro::Task<> MemorySecretStore::remove(QString key)
{
    m_secrets.remove(key);
    co_return;
}

KeychainSecretStore::KeychainSecretStore(QString service)
    : m_service(std::move(service))
{
}

void KeychainSecretStore::fallBack(const QString &why)
{
    if (m_fallback)
        return;
    m_fallback = true;
    appLogWarning(QStringLiteral("Protected storage is not available (") + why
        + QStringLiteral("); secrets are kept in memory for this run only"));
}

namespace
{

struct JobResult {
    QKeychain::Error error = QKeychain::NoError;
    QString text;
};

// Runs one keychain job to its end; the caller owns the job.
QCoro::Task<JobResult> finish(QKeychain::Job *job)
{
    job->setAutoDelete(false);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    // Named, never a braced temporary: GCC 12 destroys a temporary in a coroutine twice.
    JobResult result;
    result.error = job->error();
    result.text = job->errorString();
    co_return result;
}

} // namespace

QCoro::Task<std::optional<QString>> KeychainSecretStore::read(QString key)
{
    if (!m_fallback) {
        std::unique_ptr<QKeychain::ReadPasswordJob> job(new QKeychain::ReadPasswordJob(m_service));
        job->setKey(key);
        const JobResult result = co_await finish(job.get());
        if (result.error == QKeychain::NoError)
            co_return job->textData();
        if (result.error == QKeychain::EntryNotFound)
            co_return std::nullopt;
        fallBack(result.text);
    }
    const std::optional<QString> kept = co_await m_memory.read(key);
    co_return kept;
}

QCoro::Task<> KeychainSecretStore::write(QString key, QString secret)
{
    if (!m_fallback) {
        std::unique_ptr<QKeychain::WritePasswordJob> job(new QKeychain::WritePasswordJob(m_service));
        job->setKey(key);
        job->setTextData(secret);
        const JobResult result = co_await finish(job.get());
        if (result.error == QKeychain::NoError)
            co_return;
        fallBack(result.text);
    }
    co_await m_memory.write(key, secret);
}

QCoro::Task<> KeychainSecretStore::remove(QString key)
{
    co_await m_memory.remove(key);
    if (m_fallback)
        co_return;
    std::unique_ptr<QKeychain::DeletePasswordJob> job(new QKeychain::DeletePasswordJob(m_service));
    job->setKey(key);
    const JobResult result = co_await finish(job.get());
    // Nothing to delete is no failure of the service.
    if (result.error != QKeychain::NoError && result.error != QKeychain::EntryNotFound
        && result.error != QKeychain::CouldNotDeleteEntry)
        fallBack(result.text);
}

static std::shared_ptr<SecretStore> &current()
{
    static std::shared_ptr<SecretStore> store;
    return store;
}

SecretStore &secretStore()
{
    if (!current())
        current() = std::make_shared<KeychainSecretStore>();
    return *current();
}

void setSecretStore(std::shared_ptr<SecretStore> store)
{
    current() = std::move(store);
}
