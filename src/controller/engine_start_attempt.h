#pragma once

#include "controller/rc_credential.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

// One start of the engine's process on a loopback port, and what it said when it did not
// come up. The process is detached: the engine outlives this window, so client windows and
// later starts reuse it. Its own output goes to a file while it starts, the only place its
// reason for refusing to start (an unknown flag, a log file it cannot open, a port taken)
// can be read from.
class EngineStartAttempt
{
public:
    // Starts `executable` with the credential in its environment, never on its command
    // line, which every local user can read. The process id; 0 when the system refused
    // (reason says why).
    qint64 launch(const QString &executable, const QStringList &arguments, int port, const RcCredential &credential,
        const QString &configPath);
    // The process ended before it answered.
    void noteEnded();
    // The process did not answer on `port` within `boundMs` and has been ended.
    void noteUnanswered(int port, qint64 boundMs);

    bool started = false;
    bool portTaken = false; // the engine could not bind its port
    QString reason;

private:
    QString m_output;
};
