#pragma once

#include "controller/rc_credential.h"
#include "util/async_mutex.h"

#include <QProcessEnvironment>
#include <QString>

#include <QCoroTask>

#include <optional>

// The embedded engine's remote-control pair: created once per installation, the user name
// in the preference store and the password in protected storage.
class EmbeddedCredential
{
public:
    // Environment names that hand the credential to client windows while protected
    // storage is unavailable (the environment is readable by the same user only).
    static inline const QString kClientUserVariable = QStringLiteral("TARNWICK_EMBEDDED_RC_USER");
    static inline const QString kClientPasswordVariable = QStringLiteral("TARNWICK_EMBEDDED_RC_PASS");

    // The pair, created and stored on first need.
    QCoro::Task<RcCredential> load();
    // The pair last loaded (a start or restart need not ask protected storage again);
    // loaded now when there is none.
    QCoro::Task<RcCredential> current();
    // The pair last loaded, without asking anyone.
    const std::optional<RcCredential> &known() const { return m_pair; }
    // What a client window's environment needs to reuse the engine: the pair when it lives
    // only in this process's memory, else nothing.
    QProcessEnvironment clientWindowEnvironment() const;

private:
    std::optional<RcCredential> m_pair;
    AsyncMutex m_lock;
};
