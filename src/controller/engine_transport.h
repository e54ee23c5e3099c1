#pragma once

#include "controller/engine_reply.h"
#include "controller/engine_request.h"

#include <QByteArray>

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>

namespace API
{

// The engine requests' HTTP transport: one libcurl multi handle on a thread of its own
// ("Engine requests"), whose connections stay open and are reused by later requests to
// the same engine. A small request costs a fraction of what Qt's HTTP stack spends on
// it, and a 20 MB listing is read on that thread straight into the buffer it is decoded
// from. Awaiting a request resumes the caller on its own thread's event loop. The thread
// ends with the application object: requests open then are never answered, and later
// ones are never sent.
class EngineTransport
{
public:
    struct Transfer;

    class Awaiter
    {
    public:
        explicit Awaiter(EngineRequest request);
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter);
        EngineReply await_resume();

    private:
        std::shared_ptr<Transfer> m_transfer;
    };

    // Never destroyed: awaiters may still use it while the process ends.
    static EngineTransport &instance();

    Awaiter send(EngineRequest request) { return Awaiter(std::move(request)); }

    // Told of every finished request, on the request thread: its URL and libcurl's time
    // from starting it to its last byte, the engine's share of the request. It lets a
    // measurement take what the client adds from the same request, whatever the engine's
    // own time for it was. None unless set.
    using FinishObserver = void (*)(const QByteArray &url, std::chrono::microseconds engineTime);
    static void setFinishObserver(FinishObserver observer);

private:
    class Loop;
    class Resumer;
    EngineTransport();
    Loop *m_loop;
};

} // namespace API
