#pragma once

// moc can't parse the coroutine headers; it needs nothing from here.
#ifndef Q_MOC_RUN

#include <coroutine>
#include <deque>
#include <utility>

// A FIFO mutual-exclusion lock for coroutines on one event loop. Taking a free lock
// does not suspend, so the caller's first step runs at once; a waiter is resumed from
// the event loop after the unlocking code has returned, never inside unlock().
class AsyncMutex
{
public:
    class Guard
    {
    public:
        Guard() = default;
        explicit Guard(AsyncMutex *mutex)
            : m_mutex(mutex)
        {
        }
        Guard(Guard &&other) noexcept
            : m_mutex(std::exchange(other.m_mutex, nullptr))
        {
        }
        Guard &operator=(Guard &&other) noexcept
        {
            if (this != &other) {
                unlock();
                m_mutex = std::exchange(other.m_mutex, nullptr);
            }
            return *this;
        }
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;
        ~Guard() { unlock(); }

        void unlock()
        {
            if (auto *m = std::exchange(m_mutex, nullptr))
                m->unlock();
        }

    private:
        AsyncMutex *m_mutex = nullptr;
    };

    class LockAwaiter
    {
    public:
        explicit LockAwaiter(AsyncMutex *mutex)
            : m_mutex(mutex)
        {
        }
        bool await_ready() noexcept { return m_mutex->tryLock(); }
        void await_suspend(std::coroutine_handle<> waiter) { m_mutex->m_waiters.push_back(waiter); }
        Guard await_resume() noexcept { return Guard(m_mutex); }

    private:
        AsyncMutex *m_mutex;
    };

    AsyncMutex() = default;
    AsyncMutex(const AsyncMutex &) = delete;
    AsyncMutex &operator=(const AsyncMutex &) = delete;

    // co_await mutex.lock() gives a Guard that unlocks when it goes out of scope.
    LockAwaiter lock() { return LockAwaiter(this); }
    bool tryLock()
    {
        if (m_locked)
            return false;
        m_locked = true;
        return true;
    }
    // Hands the lock to the oldest waiter (it stays locked) or frees it.
    void unlock();
    bool isLocked() const { return m_locked; }
    std::size_t waiterCount() const { return m_waiters.size(); }

private:
    bool m_locked = false;
    std::deque<std::coroutine_handle<>> m_waiters;
};

#endif // Q_MOC_RUN
