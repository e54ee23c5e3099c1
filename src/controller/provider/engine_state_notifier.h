#pragma once

#include <QObject>
#include <QString>

#include <QCoroTask>

// Where the embedded engine of this window process stands, as the status bar tells it.
struct EngineState {
    enum class Phase {
        idle, // nothing asked yet
        waitingForKeyring, // the start waits for protected storage to hand out the password
        starting, // the engine is being started or an earlier one examined
        running,
        failed, // the start failed; `reason` says why
        restarting, // the engine ended unexpectedly and is being started again
        stopped, // it ended and could not be started again; `reason` says why
    };
    Phase phase = Phase::idle;
    // In the engine's own words where it gave any (it writes English).
    QString reason;

    // The start-up is not over yet: what depends on the engine waits.
    bool isPending() const { return phase == Phase::waitingForKeyring || phase == Phase::starting; }
    // For the log: "starting", "waiting for the keyring", …
    static QString phaseName(Phase phase);
    friend bool operator==(const EngineState &, const EngineState &) = default;
};

// The process's one engine state; the engine manager writes it, the status bar and the
// page read it.
class EngineStateNotifier : public QObject
{
    Q_OBJECT
public:
    EngineState value() const { return m_value; }
    void set(EngineState state);
    // Returns once the state is no longer pending (at once when it is not).
    QCoro::Task<> settled();

Q_SIGNALS:
    void changed();

private:
    EngineState m_value;
};

EngineStateNotifier &engineStateProvider();
// Replaces the process's engine state with `phase` and its reason.
void setEngineState(EngineState::Phase phase, const QString &reason = {});
