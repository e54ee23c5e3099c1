/*
 * Keeps secrets in the system keyring through QtKeychain, one job object per request, and switches
 * to an in-memory store at the first failure or missing answer. Each keyring request goes through
 * finish(), which bounds the wait; its outcome decides between returning, and calling fallBack()
 * and going on in memory. The switch is one-way for the object, and later requests skip the
 * keyring altogether.
 */
#include "controller/secret_store.h"

#include "util/app_log.h"

#include <qt6keychain/keychain.h>

#include <QCoroSignal>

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

KeychainSecretStore::KeychainSecretStore(QString service, std::chrono::milliseconds answerLimit)
    : m_service(std::move(service))
    , m_answerLimit(answerLimit)
{
}

void KeychainSecretStore::fallBack(const QString &why)
{
    // Several requests can be waiting on the keyring at once and fail one after another; only the
    // first gets past here, which keeps the log to one warning.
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

// Runs one keychain job until it ends or `limit` passes. A secret service that never
// answers (a keyring that waits for an unlock prompt nobody sees) gives nothing; the job
// then deletes itself whenever it ends.
QCoro::Task<std::optional<JobResult>> finish(std::unique_ptr<QKeychain::Job> &job, std::chrono::milliseconds limit)
{
    // QtKeychain jobs delete themselves after finishing by default; the error and the text are
    // read after that point, so the unique_ptr has to own the job.
    job->setAutoDelete(false);
    job->start();
    const auto finished = co_await qCoro(job.get(), &QKeychain::Job::finished, limit);
    if (!finished) {
        // The job is still running, so ownership is given up rather than deleting it here. The
        // caller's pointer is null from now on, and its raw pointer must not be used after a
        // nullopt.
        QKeychain::Job *abandoned = job.release();
        QObject::connect(abandoned, &QKeychain::Job::finished, abandoned, &QObject::deleteLater);
        co_return std::nullopt;
    }
    // Named, never a braced temporary: GCC 12 destroys a temporary in a coroutine twice.
    JobResult result;
    result.error = job->error();
    result.text = job->errorString();
    co_return result;
}

// The limit is shown in seconds with its fraction: 3000 ms reads as 3, 1500 ms as 1.5.
QString noAnswer(std::chrono::milliseconds limit)
{
    return QStringLiteral("no answer within %1 s").arg(double(limit.count()) / 1000.0);
}

} // namespace

// A missing entry is a valid answer and returns nullopt without leaving the keyring; any other
// error moves this and later reads to memory. The raw pointer stays valid for textData() because
// the local unique_ptr still owns the job.
QCoro::Task<std::optional<QString>> KeychainSecretStore::read(QString key)
{
    if (!m_fallback) {
        auto *read = new QKeychain::ReadPasswordJob(m_service);
        read->setKey(key);
        std::unique_ptr<QKeychain::Job> job(read);
        const std::optional<JobResult> result = co_await finish(job, m_answerLimit);
        if (!result)
            fallBack(noAnswer(m_answerLimit));
        else if (result->error == QKeychain::NoError)
            co_return read->textData();
        else if (result->error == QKeychain::EntryNotFound)
            co_return std::nullopt;
        else
            fallBack(result->text);
    }
    const std::optional<QString> kept = co_await m_memory.read(key);
    co_return kept;
}

QCoro::Task<> KeychainSecretStore::write(QString key, QString secret)
{
    if (!m_fallback) {
        auto *write = new QKeychain::WritePasswordJob(m_service);
        write->setKey(key);
        write->setTextData(secret);
        std::unique_ptr<QKeychain::Job> job(write);
        const std::optional<JobResult> result = co_await finish(job, m_answerLimit);
        if (!result)
            fallBack(noAnswer(m_answerLimit));
        else if (result->error == QKeychain::NoError)
            co_return;
        else
            fallBack(result->text);
    }
    // Reached after a fallback, be it an earlier one or the one just made, so the secret that the
    // keyring refused is still kept for this run.
    co_await m_memory.write(key, secret);
}

QCoro::Task<> KeychainSecretStore::remove(QString key)
{
    co_await m_memory.remove(key);
    if (m_fallback)
        co_return;
    auto *removal = new QKeychain::DeletePasswordJob(m_service);
    removal->setKey(key);
    std::unique_ptr<QKeychain::Job> job(removal);
    const std::optional<JobResult> result = co_await finish(job, m_answerLimit);
    // Nothing to delete is no failure of the service.
    if (!result)
        fallBack(noAnswer(m_answerLimit));
    else if (result->error != QKeychain::NoError && result->error != QKeychain::EntryNotFound
        && result->error != QKeychain::CouldNotDeleteEntry)
        fallBack(result->text);
}

static std::shared_ptr<SecretStore> &currentStore()
{
    static std::shared_ptr<SecretStore> store;
    return store;
}

SecretStore &secretStore()
{
    // Built on first use, and again after setSecretStore() was given null. Replacing the store can
    // destroy the old one, so the returned reference should not be held across a setSecretStore()
    // call.
    if (!currentStore())
        currentStore() = std::make_shared<KeychainSecretStore>();
    return *currentStore();
}

void setSecretStore(std::shared_ptr<SecretStore> store)
{
    currentStore() = std::move(store);
}
