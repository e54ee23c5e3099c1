#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <memory>
#include <utility>

// Awaits the next emission of a signal, for a signal that may fire again before the waiter
// runs: the waiter is resumed from the event loop, once. QCoro 0.8's qCoro(sender, signal)
// resumes through queued calls that hold the awaiter itself: a second emission queued before
// the first call ran (two rebuilds applied in one turn of the loop) resumes the coroutine
// again after it went on or ended, a jump into a freed frame.
template <typename Sender, typename Signal> class NextEmission
{
public:
    NextEmission(Sender *sender, Signal signal)
        : m_sender(sender)
        , m_signal(signal)
    {
    }
    // Movable at any time: the queued calls do not know where the awaiter is.
    NextEmission(NextEmission &&other) noexcept
        : m_sender(std::move(other.m_sender))
        , m_signal(other.m_signal)
        , m_state(std::move(other.m_state))
    {
    }
    NextEmission(const NextEmission &) = delete;
    NextEmission &operator=(const NextEmission &) = delete;
    NextEmission &operator=(NextEmission &&) = delete;
    ~NextEmission()
    {
        // A queued emission that finds the awaiter gone must resume nothing.
        if (m_state) {
            m_state->waiter = {};
            QObject::disconnect(std::exchange(m_state->connection, {}));
        }
    }

    // A sender that is gone will never emit: the waiter goes on at once.
    bool await_ready() const noexcept { return m_sender.isNull(); }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        m_state = std::make_shared<State>();
        m_state->waiter = waiter;
        // The queued calls hold the shared state only, never the awaiter.
        m_state->connection = QObject::connect(
            m_sender.data(), m_signal, m_sender.data(),
            [state = m_state](auto &&...) {
                QObject::disconnect(std::exchange(state->connection, {}));
                if (const std::coroutine_handle<> resumed = std::exchange(state->waiter, {}))
                    resumed.resume();
            },
            Qt::QueuedConnection);
    }
    void await_resume() const noexcept { }

private:
    struct State {
        std::coroutine_handle<> waiter;
        QMetaObject::Connection connection;
    };

    QPointer<Sender> m_sender;
    Signal m_signal;
    std::shared_ptr<State> m_state;
};

template <typename Sender, typename Signal> NextEmission<Sender, Signal> nextEmission(Sender *sender, Signal signal)
{
    return NextEmission<Sender, Signal>(sender, signal);
}
