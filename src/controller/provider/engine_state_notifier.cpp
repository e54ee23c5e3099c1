/*
 * Holds the engine state, logs and announces each real change, and lets coroutines wait for the
 * end of start-up. setEngineState() hands a fresh state to set(), whose changed() wakes the
 * waiters in settled().
 */
#include "controller/provider/engine_state_notifier.h"

#include "util/app_log.h"
#include "util/next_emission.h"

#include <QPointer>

QString EngineState::phaseName(Phase phase)
{
    switch (phase) {
    case Phase::idle: return QStringLiteral("idle");
    case Phase::waitingForKeyring: return QStringLiteral("waiting for the keyring");
    case Phase::starting: return QStringLiteral("starting");
    case Phase::running: return QStringLiteral("running");
    case Phase::failed: return QStringLiteral("failed");
    case Phase::restarting: return QStringLiteral("restarting");
    case Phase::stopped: return QStringLiteral("stopped");
    }
    return {};
}

void EngineStateNotifier::set(EngineState state)
{
    // Phase and reason both count: a repeated failure with a new reason is still logged and
    // announced.
    if (state == m_value)
        return;
    m_value = std::move(state);
    appLogInfo(QStringLiteral("Engine state: ") + EngineState::phaseName(m_value.phase)
        + (m_value.reason.isEmpty() ? QString() : QStringLiteral(" (") + m_value.reason + QLatin1Char(')')));
    Q_EMIT changed();
}

QCoro::Task<> EngineStateNotifier::settled()
{
    QPointer<EngineStateNotifier> self(this);
    // Checked again after each emission, since going from waitingForKeyring to starting is still
    // pending; the QPointer ends the loop if the notifier was destroyed meanwhile.
    while (self && self->m_value.isPending())
        co_await nextEmission(self.data(), &EngineStateNotifier::changed);
}

EngineStateNotifier &engineStateProvider()
{
    static EngineStateNotifier *notifier = new EngineStateNotifier;
    return *notifier;
}

void setEngineState(EngineState::Phase phase, const QString &reason)
{
    EngineState state;
    state.phase = phase;
    state.reason = reason;
    engineStateProvider().set(state);
}
