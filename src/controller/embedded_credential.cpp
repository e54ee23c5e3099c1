#include "controller/embedded_credential.h"

#include "controller/secret_store.h"
#include "model/preference_keys.h"
#include "model/preferences.h"

#include <QRandomGenerator>
#include <QSettings>

namespace
{

QString randomCredentialText()
{
    static const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    QString out;
    for (int i = 0; i < 24; ++i)
        out += alphabet.at(QRandomGenerator::system()->bounded(alphabet.size()));
    return out;
}
} // namespace

QCoro::Task<RcCredential> EmbeddedCredential::current()
{
    // Copied first: QCoro moves from a non-const lvalue that is co_returned.
    if (m_pair) {
        const RcCredential kept = *m_pair;
        co_return kept;
    }
    const RcCredential pair = co_await load();
    co_return pair;
}

QCoro::Task<RcCredential> EmbeddedCredential::load()
{
    auto guard = co_await m_lock.lock();
    // A main window without protected storage hands its pair to its client windows.
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.value(kClientUserVariable).isEmpty() && !env.value(kClientPasswordVariable).isEmpty()) {
        // Named, never a braced temporary: GCC 12 destroys a temporary in a coroutine twice.
        RcCredential inherited;
        inherited.user = env.value(kClientUserVariable);
        inherited.password = env.value(kClientPasswordVariable);
        m_pair = inherited;
        co_return inherited;
    }
    QSettings &prefs = preferences();
    prefs.sync();
    QString user = prefs.value(PreferenceKeys::embeddedRcUserName).toString();
    if (user.isEmpty()) {
        user = randomCredentialText();
        prefs.setValue(PreferenceKeys::embeddedRcUserName, user);
        prefs.sync();
    }
    SecretStore &store = secretStore();
    const QString key = SecretStore::embeddedRcPasswordKey();
    std::optional<QString> password = co_await store.read(key);
    if (!password || password->isEmpty()) {
        password = randomCredentialText();
        const QString value = *password;
        co_await store.write(key, value);
    }
    RcCredential pair;
    pair.user = user;
    pair.password = *password;
    m_pair = pair;
    // A local: QCoro moves from any non-const lvalue that is co_returned.
    co_return pair;
}

QProcessEnvironment EmbeddedCredential::clientWindowEnvironment() const
{
    QProcessEnvironment env;
    if (m_pair && !secretStore().isPersistent()) {
        env.insert(kClientUserVariable, m_pair->user);
        env.insert(kClientPasswordVariable, m_pair->password);
    }
    return env;
}
