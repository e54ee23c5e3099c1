#include "controller/engine_transport.h"

#include "controller/engine_pipeline.h"
#include "util/heap_reuse.h"
#include "util/redact.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <curl/curl.h>
#include <pthread.h>

#ifdef __linux__
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#endif

namespace API
{

namespace
{

using Clock = std::chrono::steady_clock;

const QString kTimedOut = QStringLiteral("Request timed out");
constexpr long kMaxConnectionsPerEngine = 16;
constexpr long kMaxTransportConnections = 32;

std::atomic<EngineTransport::FinishObserver> g_finishObserver { nullptr };

} // namespace

// Its request and reply come from PipelinedCall, which the pipeline carries.
struct EngineTransport::Transfer : PipelinedCall {
    std::coroutine_handle<> waiter;
    Resumer *resumer = nullptr;

    // Owned by the loop's thread from submission to completion.
    CURL *easy = nullptr;
    curl_slist *headers = nullptr; // a list made for this transfer alone, else none
    bool responseStarted = false;
    bool tooLarge = false;
    std::optional<Clock::time_point> deadline;
    // Since when the engine has sent fewer than request.heardBytes (the start, or when it
    // last sent that many), and how many it sent since.
    Clock::time_point lastHeard;
    qint64 bytesSinceHeard = 0;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    void heard(qint64 bytes)
    {
        if (!request.silenceTimeout)
            return;
        bytesSinceHeard += bytes;
        if (bytesSinceHeard >= request.heardBytes) {
            lastHeard = Clock::now();
            bytesSinceHeard = 0;
        }
    }
};

// Resumes one thread's finished requests on that thread's event loop, in the order they
// finished. Replies that finish while earlier ones wait share one posted event, so a burst
// of a thousand small replies wakes the thread a few times, not a thousand. A resumed
// caller may run an event loop of its own (a dialog, waitFor): before each resumption the
// rest of the queue has an event posted, so that loop resumes them, in order, meanwhile.
class EngineTransport::Resumer : public QObject
{
public:
    static Resumer *ofThisThread()
    {
        // Never destroyed, like the transport: a reply may finish while the thread's own
        // objects are torn down at exit.
        thread_local Resumer *resumer = new Resumer;
        return resumer;
    }

    // From the transport's thread.
    void enqueue(std::shared_ptr<Transfer> transfer)
    {
        const std::lock_guard lock(m_mutex);
        m_ready.push_back(std::move(transfer));
        postLocked();
    }

private:
    void postLocked()
    {
        if (std::exchange(m_posted, true))
            return;
        QMetaObject::invokeMethod(
            this, [this] { resumeReady(); }, Qt::QueuedConnection);
    }

    void resumeReady()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_posted = false;
        }
        for (;;) {
            std::shared_ptr<Transfer> next;
            {
                const std::lock_guard lock(m_mutex);
                if (m_ready.empty())
                    return;
                next = std::move(m_ready.front());
                m_ready.pop_front();
                if (!m_ready.empty())
                    postLocked();
            }
            next->waiter.resume();
        }
    }

    std::mutex m_mutex;
    std::deque<std::shared_ptr<Transfer>> m_ready; // guarded by m_mutex
    bool m_posted = false; // guarded by m_mutex
};

class EngineTransport::Loop
{
public:
    Loop()
    {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        m_multi = curl_multi_init();
        // Requests beyond these wait inside libcurl for a free connection. Without a cap,
        // a burst (a thousand copies handed over, a thousand jobs asked about) opened a
        // connection per request, and every wake-up polled hundreds of sockets; the
        // engine answers no faster over more connections than it has cores.
        curl_multi_setopt(m_multi, CURLMOPT_MAX_HOST_CONNECTIONS, kMaxConnectionsPerEngine);
        curl_multi_setopt(m_multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, kMaxTransportConnections);
#ifdef __linux__
        // libcurl tells which sockets to watch and when to call it back; epoll wakes this
        // thread with only the sockets that are ready. A thousand requests a second cost a
        // thousand wake-ups either way, but each then looks at one socket, not at every
        // connection and every waiting request.
        m_epoll = epoll_create1(EPOLL_CLOEXEC);
        m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        epoll_event wake {};
        wake.events = EPOLLIN;
        wake.data.fd = m_wakeFd;
        epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wakeFd, &wake);
        curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &Loop::onSocket);
        curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &Loop::onTimer);
        curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
        m_pipeline = std::make_unique<EnginePipeline>(
            m_epoll, [this](PipelinedCall *call) { finishPipelined(static_cast<Transfer *>(call)); });
#endif
        m_thread = std::thread([this] { run(); });
        // The thread must be gone before the process's static objects are: it redacts
        // error texts, posts resumptions and reads constants of its own, and a request
        // that fails while the process ends (the engine ended by the quit) would do that
        // among destroyed objects. The application's end comes before them.
        qAddPostRoutine(&Loop::endOfApplication);
    }

    // The application's object is going: no event loop will resume a caller again.
    // Requests still open are left unanswered, and later ones are not sent.
    static void endOfApplication()
    {
        EngineTransport::instance().m_loop->stop();
    }

    void stop()
    {
        {
            const std::lock_guard lock(m_mutex);
            if (m_ended)
                return;
            m_ended = true;
        }
        wake();
        m_thread.join();
        // What the thread held is this thread's now.
#ifdef __linux__
        m_pipeline.reset();
#endif
        for (auto &[t, transfer] : m_active) {
            curl_multi_remove_handle(m_multi, t->easy);
            curl_slist_free_all(t->headers);
            t->headers = nullptr;
        }
        m_active.clear();
        m_timed.clear();
        const std::lock_guard lock(m_mutex);
        m_incoming.clear();
    }

    void submit(std::shared_ptr<Transfer> transfer)
    {
        bool wakeNeeded = false;
        {
            const std::lock_guard lock(m_mutex);
            if (m_ended)
                return;
            m_incoming.push_back(std::move(transfer));
            // A loop at work takes what came meanwhile before it sleeps again; a sleeping one
            // is woken once for a whole burst. A thousand replies a second, each followed by
            // a new request, cost a write and a wake-up only when the loop really slept.
            wakeNeeded = m_asleep && !m_woken;
            m_woken = m_woken || wakeNeeded;
        }
        if (wakeNeeded)
            wake();
    }

private:
    void wake()
    {
#ifdef __linux__
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = write(m_wakeFd, &one, sizeof one);
#else
        curl_multi_wakeup(m_multi);
#endif
    }

    void run()
    {
#ifdef __linux__
        pthread_setname_np(pthread_self(), "Engine requests");
#endif
        std::vector<std::shared_ptr<Transfer>> incoming;
        for (;;) {
            {
                const std::lock_guard lock(m_mutex);
                if (m_ended)
                    return;
                incoming.swap(m_incoming);
            }
            for (std::shared_ptr<Transfer> &transfer : incoming)
                start(std::move(transfer));
            incoming.clear();
#ifdef __linux__
            m_pipeline->flush();
            runDueTimer();
            finishDone();
            expireWaiting();
            std::array<epoll_event, 64> ready {};
            const int count = epoll_wait(m_epoll, ready.data(), int(ready.size()), fallAsleep());
            wakeUp();
            for (int i = 0; i < count; ++i) {
                const epoll_event &event = ready[std::size_t(i)];
                if (event.data.fd == m_wakeFd) {
                    std::uint64_t drained = 0;
                    [[maybe_unused]] const auto read = ::read(m_wakeFd, &drained, sizeof drained);
                    continue;
                }
                if (m_pipeline->owns(event.data.fd)) {
                    m_pipeline->onEvent(event.data.fd, event.events);
                    continue;
                }
                if (unparkIfIdle(event.data.fd))
                    continue;
                int mask = 0;
                if (event.events & EPOLLIN)
                    mask |= CURL_CSELECT_IN;
                if (event.events & EPOLLOUT)
                    mask |= CURL_CSELECT_OUT;
                if (event.events & (EPOLLERR | EPOLLHUP))
                    mask |= CURL_CSELECT_ERR;
                int running = 0;
                curl_multi_socket_action(m_multi, event.data.fd, mask, &running);
            }
            finishDone();
            // Requests written again after a lost connection.
            m_pipeline->flush();
#else
            int running = 0;
            curl_multi_perform(m_multi, &running);
            finishDone();
            expireWaiting();
            curl_multi_poll(m_multi, nullptr, 0, fallAsleep(), nullptr);
            wakeUp();
#endif
        }
    }

    // How long the loop may sleep now: not at all when requests came in while it worked.
    int fallAsleep()
    {
        const std::lock_guard lock(m_mutex);
        if (!m_incoming.empty() || m_ended)
            return 0;
        m_asleep = true;
        return waitMs();
    }

    void wakeUp()
    {
        const std::lock_guard lock(m_mutex);
        m_asleep = false;
        m_woken = false;
    }

    void finishDone()
    {
        int left = 0;
        while (CURLMsg *message = curl_multi_info_read(m_multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            Transfer *raw = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &raw);
            finish(raw, message->data.result);
        }
    }

#ifdef __linux__
    // libcurl stops watching a connection's socket whenever its request ends and starts
    // again when the next request reuses it: two epoll changes a request. The socket stays
    // registered meanwhile ("parked"); only an event on a parked socket (the engine closed
    // the idle connection) takes it out, and a socket's close forgets it.
    static int onSocket(CURL *, curl_socket_t socket, int what, void *userData, void *)
    {
        auto *loop = static_cast<Loop *>(userData);
        if (what == CURL_POLL_REMOVE) {
            loop->m_parked.insert(socket);
            return 0;
        }
        loop->m_parked.erase(socket);
        const std::uint32_t wanted = ((what & CURL_POLL_IN) ? EPOLLIN : 0u) | ((what & CURL_POLL_OUT) ? EPOLLOUT : 0u);
        const auto registered = loop->m_registered.find(socket);
        if (registered != loop->m_registered.end() && registered->second == wanted)
            return 0;
        epoll_event event {};
        event.events = wanted;
        event.data.fd = socket;
        const int first = registered != loop->m_registered.end() ? EPOLL_CTL_MOD : EPOLL_CTL_ADD;
        if (epoll_ctl(loop->m_epoll, first, socket, &event) != 0)
            epoll_ctl(loop->m_epoll, first == EPOLL_CTL_ADD ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, socket, &event);
        loop->m_registered[socket] = wanted;
        return 0;
    }

    static int onCloseSocket(void *userData, curl_socket_t socket)
    {
        auto *loop = static_cast<Loop *>(userData);
        if (loop->m_registered.erase(socket) > 0)
            epoll_ctl(loop->m_epoll, EPOLL_CTL_DEL, socket, nullptr);
        loop->m_parked.erase(socket);
        return close(socket);
    }

    // An event on a socket libcurl does not watch now: it goes until libcurl asks again.
    bool unparkIfIdle(int socket)
    {
        if (!m_parked.count(socket))
            return false;
        if (m_registered.erase(socket) > 0)
            epoll_ctl(m_epoll, EPOLL_CTL_DEL, socket, nullptr);
        return true;
    }

    static int onTimer(CURLM *, long timeoutMs, void *userData)
    {
        auto *loop = static_cast<Loop *>(userData);
        if (timeoutMs < 0)
            loop->m_curlDeadline.reset();
        else
            loop->m_curlDeadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        return 0;
    }

    void runDueTimer()
    {
        if (!m_curlDeadline || Clock::now() < *m_curlDeadline)
            return;
        m_curlDeadline.reset();
        int running = 0;
        curl_multi_socket_action(m_multi, CURL_SOCKET_TIMEOUT, 0, &running);
    }
#endif

    void start(std::shared_ptr<Transfer> transfer)
    {
        Transfer &t = *transfer;
#ifdef __linux__
        if (EnginePipeline::accepts(t.request)) {
            m_active.emplace(&t, std::move(transfer));
            m_pipeline->submit(&t);
            return;
        }
#endif
        CURL *easy = nullptr;
        if (!m_idleHandles.empty()) {
            // A handle of this loop's own keeps the options every request shares; the
            // request's own are set below, over the last request's.
            easy = m_idleHandles.back();
            m_idleHandles.pop_back();
        } else {
            easy = curl_easy_init();
            curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
            // Like the Qt client before it: no proxy from the environment for the engine.
            curl_easy_setopt(easy, CURLOPT_PROXY, "");
            curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Loop::onHeader);
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Loop::onBody);
#ifdef __linux__
            curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &Loop::onCloseSocket);
            curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, this);
#endif
        }
        t.easy = easy;
        curl_easy_setopt(easy, CURLOPT_URL, t.request.url.constData());
        const QByteArray &body = t.request.body ? *t.request.body : m_emptyBody;
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.constData());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headersFor(t));
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorBuffer);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, &t);
        t.lastHeard = Clock::now();
        if (t.request.timeout)
            t.deadline = t.lastHeard + *t.request.timeout;
        if (t.request.timeout || t.request.silenceTimeout)
            m_timed.insert(&t);

        m_active.emplace(&t, transfer);
        const CURLMcode added = curl_multi_add_handle(m_multi, easy);
        if (added != CURLM_OK)
            finish(&t, CURLE_FAILED_INIT, QString::fromUtf8(curl_multi_strerror(added)), false, false);
    }

    // The request's header list. Nearly every request carries the same authorization, so
    // the lists of the last few are kept and shared; a transfer owns one made for it alone.
    curl_slist *headersFor(Transfer &t)
    {
        const bool withBody = t.request.body.has_value();
        for (const HeaderList &kept : m_headerLists)
            if (kept.withBody == withBody && kept.authorization == t.request.authorization)
                return kept.list;
        curl_slist *list = nullptr;
        const QByteArray authorization = "Authorization: " + t.request.authorization;
        list = curl_slist_append(list, authorization.constData());
        // curl's own defaults would add a form content type, "Accept" and, for big bodies,
        // a 100-continue round trip.
        list = curl_slist_append(list, withBody ? "Content-Type: application/json" : "Content-Type:");
        list = curl_slist_append(list, "Accept:");
        list = curl_slist_append(list, "Expect:");
        if (m_headerLists.size() < kKeptHeaderLists) {
            m_headerLists.push_back({ t.request.authorization, withBody, list });
            return list;
        }
        t.headers = list;
        return list;
    }

    static size_t onHeader(char *data, size_t size, size_t count, void *userData)
    {
        auto *t = static_cast<Transfer *>(userData);
        const size_t length = size * count;
        t->responseStarted = true;
        t->heard(qint64(length));
        static constexpr char kLength[] = "content-length:";
        constexpr size_t kLengthSize = sizeof(kLength) - 1;
        if (length > kLengthSize && strncasecmp(data, kLength, kLengthSize) == 0) {
            const qint64 expected
                = QByteArray(data + kLengthSize, qsizetype(length - kLengthSize)).trimmed().toLongLong();
            if (t->request.maxBodyBytes && expected > *t->request.maxBodyBytes) {
                t->tooLarge = true;
                return 0; // ends the transfer before a byte of the body
            }
            // A sanity bound: a length is only a hint for the buffer.
            if (expected > 0 && expected < (qint64(1) << 31))
                t->reply.body.reserve(bodyCapacity(qsizetype(expected) + kReplyBodyPadding));
        }
        return length;
    }

    static size_t onBody(char *data, size_t size, size_t count, void *userData)
    {
        auto *t = static_cast<Transfer *>(userData);
        const qsizetype length = qsizetype(size * count);
        QByteArray &body = t->reply.body;
        t->heard(length);
        if (t->request.maxBodyBytes && body.size() + length > *t->request.maxBodyBytes) {
            t->tooLarge = true;
            return 0; // ends the transfer; what came is dropped
        }
        if (body.data_ptr().freeSpaceAtEnd() < length + kReplyBodyPadding)
            body.reserve(bodyCapacity(std::max(body.size() + length + kReplyBodyPadding, body.capacity() * 2)));
        body.append(data, length);
        return size_t(length);
    }

    // A big answer is made a mapping of its own: in this thread's heap it would stay
    // resident at the heap's top once freed (only this thread's next free gives it back),
    // some 25 MB held for every 100,000 entries listed. Its pages still count only as
    // they are written.
    static qsizetype bodyCapacity(qsizetype wanted)
    {
        constexpr qsizetype kBig = 1024 * 1024;
        return wanted >= kBig ? std::max(wanted, heapReuse::ownMappingBytes()) : wanted;
    }

    // When the request ends unless the engine's answer starts or a byte comes: the
    // earlier of its deadline (before the response starts) and its silence's end.
    static std::optional<Clock::time_point> expiry(const Transfer &t)
    {
        std::optional<Clock::time_point> at;
        if (t.deadline && !t.responseStarted)
            at = *t.deadline;
        if (t.request.silenceTimeout) {
            const Clock::time_point silenceEnds = t.lastHeard + *t.request.silenceTimeout;
            at = at ? std::min(*at, silenceEnds) : silenceEnds;
        }
        return at;
    }

    // A request whose response has not started by its deadline, or that heard nothing
    // from the engine for its silence time-out, ends as timed out.
    void expireWaiting()
    {
        if (m_timed.empty())
            return;
        const Clock::time_point now = Clock::now();
        std::vector<Transfer *> expired;
        for (Transfer *t : m_timed)
            if (const auto at = expiry(*t); at && now >= *at)
                expired.push_back(t);
        for (Transfer *t : expired) {
            const bool silent = !t->deadline || t->responseStarted || now < *t->deadline;
            finish(t, CURLE_OPERATION_TIMEDOUT,
                silent ? QStringLiteral("Too little came from the engine in %1 s")
                             .arg(std::chrono::duration<double>(*t->request.silenceTimeout).count())
                       : kTimedOut,
                true);
        }
    }

    int waitMs() const
    {
        // Idle, the thread sleeps until a request wakes it.
        if (m_active.empty())
            return 600000;
        const Clock::time_point now = Clock::now();
        long wait = 1000;
#ifdef __linux__
        if (m_curlDeadline)
            wait = std::min(
                wait, std::max(0L, long(std::chrono::ceil<std::chrono::milliseconds>(*m_curlDeadline - now).count())));
#else
        long curlWants = -1;
        curl_multi_timeout(m_multi, &curlWants);
        if (curlWants >= 0)
            wait = std::min(curlWants, wait);
#endif
        for (const Transfer *t : m_timed) {
            const auto at = expiry(*t);
            if (!at)
                continue;
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*at - now).count();
            wait = std::min(wait, std::max(0L, long(left)));
        }
        return int(wait);
    }

    void finish(
        Transfer *t, CURLcode result, const QString &errorOverride = {}, bool timedOut = false, bool added = true)
    {
        long status = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        if (added)
            curl_multi_remove_handle(m_multi, t->easy);
        EngineReply &reply = t->reply;
        // Made only for a failure: most replies succeed, and redacting costs a pattern match.
        const auto error = [&] {
            return !errorOverride.isEmpty()
                ? errorOverride
                : redact::text(QString::fromUtf8(t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(result)));
        };
        if (timedOut) {
            reply.outcome = EngineReply::Outcome::error;
            reply.timedOut = true;
            reply.errorText = error();
            reply.body.clear();
        } else if (t->tooLarge) {
            reply.outcome = EngineReply::Outcome::error;
            reply.status = int(status);
            reply.tooLarge = true;
            reply.errorText = QStringLiteral("The answer passed %1 bytes").arg(*t->request.maxBodyBytes);
            reply.body = QByteArray(); // its memory goes at once
        } else if (status > 0) {
            reply.status = int(status);
            if (status != 200) {
                reply.outcome = EngineReply::Outcome::status;
            } else if (result == CURLE_OK) {
                reply.outcome = EngineReply::Outcome::ok;
            } else {
                // The status came, but the body broke off.
                reply.outcome = EngineReply::Outcome::error;
                reply.errorText = error();
            }
        } else {
            reply.outcome = EngineReply::Outcome::error;
            reply.errorText = error();
            reply.body.clear();
        }

        if (const FinishObserver observer = g_finishObserver.load(std::memory_order_relaxed)) {
            curl_off_t micros = 0;
            curl_easy_getinfo(t->easy, CURLINFO_TOTAL_TIME_T, &micros);
            observer(t->request.url, std::chrono::microseconds(micros));
        }

        curl_slist_free_all(t->headers);
        t->headers = nullptr;
        m_idleHandles.push_back(t->easy);
        t->easy = nullptr;

        m_timed.erase(t);
        const auto it = m_active.find(t);
        std::shared_ptr<Transfer> transfer = std::move(it->second);
        m_active.erase(it);
        Resumer *resumer = transfer->resumer;
        resumer->enqueue(std::move(transfer));
    }

#ifdef __linux__
    void finishPipelined(Transfer *t)
    {
        if (const FinishObserver observer = g_finishObserver.load(std::memory_order_relaxed))
            observer(
                t->request.url, std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t->submittedAt));
        const auto it = m_active.find(t);
        std::shared_ptr<Transfer> transfer = std::move(it->second);
        m_active.erase(it);
        Resumer *resumer = transfer->resumer;
        resumer->enqueue(std::move(transfer));
    }
#endif

    CURLM *m_multi = nullptr;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::shared_ptr<Transfer>> m_incoming; // guarded by m_mutex
    bool m_ended = false; // guarded by m_mutex
    bool m_asleep = false; // guarded by m_mutex: the loop waits for events
    bool m_woken = false; // guarded by m_mutex: a wake-up is on its way to the sleeping loop
    // The loop thread's own.
    std::unordered_map<Transfer *, std::shared_ptr<Transfer>> m_active;
    // The active transfers with a deadline (few: most requests have none), looked at on
    // every wake-up instead of all of them.
    std::unordered_set<Transfer *> m_timed;
    std::vector<CURL *> m_idleHandles;
    const QByteArray m_emptyBody;
    struct HeaderList {
        QByteArray authorization;
        bool withBody = false;
        curl_slist *list = nullptr; // kept for the life of the process
    };
    static constexpr std::size_t kKeptHeaderLists = 8;
    std::vector<HeaderList> m_headerLists;
#ifdef __linux__
    int m_epoll = -1;
    int m_wakeFd = -1;
    // The status reads, written back to back on connections of their own.
    std::unique_ptr<EnginePipeline> m_pipeline;
    // When libcurl wants to be called back without a socket event; none: not at all.
    std::optional<Clock::time_point> m_curlDeadline;
    // The sockets registered with epoll, with the events asked for, and those of them
    // libcurl does not watch now.
    std::unordered_map<int, std::uint32_t> m_registered;
    std::unordered_set<int> m_parked;
#endif
};

EngineTransport::EngineTransport()
    : m_loop(new Loop)
{
}

EngineTransport &EngineTransport::instance()
{
    static EngineTransport *transport = new EngineTransport;
    return *transport;
}

EngineTransport::Awaiter::Awaiter(EngineRequest request)
    : m_transfer(std::make_shared<Transfer>())
{
    m_transfer->request = std::move(request);
}

void EngineTransport::Awaiter::await_suspend(std::coroutine_handle<> waiter)
{
    m_transfer->waiter = waiter;
    m_transfer->resumer = Resumer::ofThisThread();
    EngineTransport::instance().m_loop->submit(m_transfer);
}

void EngineTransport::setFinishObserver(FinishObserver observer)
{
    g_finishObserver.store(observer, std::memory_order_relaxed);
}

EngineReply EngineTransport::Awaiter::await_resume()
{
    return std::move(m_transfer->reply);
}

} // namespace API
