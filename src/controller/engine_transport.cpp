#include "controller/engine_transport.h"

#include "util/redact.h"

#include <QMetaObject>
#include <QObject>

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include <pthread.h>

namespace API
{

namespace
{

using Clock = std::chrono::steady_clock;

const QString kTimedOut = QStringLiteral("Request timed out");
constexpr long kMaxConnectionsPerEngine = 16;
constexpr long kMaxConnections = 32;

} // namespace

// Where the loop posts the resumptions of one thread's waiting requests. The loop's thread
// outlives the threads that wait (the main thread included, as the process exits), so it
// posts only under the lock, and only while the waiting thread still lives.
struct EngineTransport::ResumeTarget {
    std::mutex mutex;
    QObject *object = nullptr; // null once the waiting thread has ended
};

namespace
{

class ThreadResumeTarget
{
public:
    ThreadResumeTarget()
        : m_target(std::make_shared<EngineTransport::ResumeTarget>())
        , m_object(std::make_unique<QObject>())
    {
        m_target->object = m_object.get();
    }
    ~ThreadResumeTarget()
    {
        const std::lock_guard lock(m_target->mutex);
        m_target->object = nullptr;
        // m_object goes next, and with it any resumption still posted to it.
    }
    ThreadResumeTarget(const ThreadResumeTarget &) = delete;
    ThreadResumeTarget &operator=(const ThreadResumeTarget &) = delete;

    const std::shared_ptr<EngineTransport::ResumeTarget> &target() const { return m_target; }

private:
    std::shared_ptr<EngineTransport::ResumeTarget> m_target;
    std::unique_ptr<QObject> m_object;
};

std::shared_ptr<EngineTransport::ResumeTarget> resumeTargetOfThisThread()
{
    thread_local ThreadResumeTarget target;
    return target.target();
}

} // namespace

struct EngineTransport::Transfer {
    EngineRequest request;
    EngineReply reply;
    std::coroutine_handle<> waiter;
    std::shared_ptr<ResumeTarget> resumeTarget;

    // Owned by the loop's thread from submission to completion.
    CURL *easy = nullptr;
    curl_slist *headers = nullptr;
    bool responseStarted = false;
    std::optional<Clock::time_point> deadline;
    char errorBuffer[CURL_ERROR_SIZE] = {};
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
        curl_multi_setopt(m_multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, kMaxConnections);
        m_thread = std::thread([this] { run(); });
        m_thread.detach();
    }

    void submit(std::shared_ptr<Transfer> transfer)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_incoming.push_back(std::move(transfer));
        }
        curl_multi_wakeup(m_multi);
    }

private:
    void run()
    {
#ifdef __linux__
        pthread_setname_np(pthread_self(), "Engine requests");
#endif
        std::vector<std::shared_ptr<Transfer>> incoming;
        for (;;) {
            {
                const std::lock_guard lock(m_mutex);
                incoming.swap(m_incoming);
            }
            for (std::shared_ptr<Transfer> &transfer : incoming)
                start(std::move(transfer));
            incoming.clear();

            int running = 0;
            curl_multi_perform(m_multi, &running);
            int left = 0;
            while (CURLMsg *message = curl_multi_info_read(m_multi, &left)) {
                if (message->msg != CURLMSG_DONE)
                    continue;
                Transfer *raw = nullptr;
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &raw);
                finish(raw, message->data.result);
            }
            expireWaiting();
            curl_multi_poll(m_multi, nullptr, 0, waitMs(), nullptr);
        }
    }

    void start(std::shared_ptr<Transfer> transfer)
    {
        Transfer &t = *transfer;
        CURL *easy = nullptr;
        if (!m_idleHandles.empty()) {
            easy = m_idleHandles.back();
            m_idleHandles.pop_back();
            curl_easy_reset(easy);
        } else {
            easy = curl_easy_init();
        }
        t.easy = easy;
        curl_easy_setopt(easy, CURLOPT_URL, t.request.url.constData());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
        // Like the Qt client before it: no proxy from the environment for the engine.
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        const QByteArray &body = t.request.body ? *t.request.body : m_emptyBody;
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.constData());

        const QByteArray authorization = "Authorization: " + t.request.authorization;
        t.headers = curl_slist_append(t.headers, authorization.constData());
        // curl's own defaults would add a form content type, "Accept" and, for big bodies,
        // a 100-continue round trip.
        t.headers = curl_slist_append(t.headers, t.request.body ? "Content-Type: application/json" : "Content-Type:");
        t.headers = curl_slist_append(t.headers, "Accept:");
        t.headers = curl_slist_append(t.headers, "Expect:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.headers);

        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Loop::onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Loop::onBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorBuffer);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, &t);
        if (t.request.timeout)
            t.deadline = Clock::now() + *t.request.timeout;

        const CURLMcode added = curl_multi_add_handle(m_multi, easy);
        m_active.emplace(&t, transfer);
        if (added != CURLM_OK)
            finish(&t, CURLE_FAILED_INIT, QString::fromUtf8(curl_multi_strerror(added)));
    }

    static size_t onHeader(char *data, size_t size, size_t count, void *userData)
    {
        auto *t = static_cast<Transfer *>(userData);
        const size_t length = size * count;
        t->responseStarted = true;
        static constexpr char kLength[] = "content-length:";
        constexpr size_t kLengthSize = sizeof(kLength) - 1;
        if (length > kLengthSize && strncasecmp(data, kLength, kLengthSize) == 0) {
            const qint64 expected
                = QByteArray(data + kLengthSize, qsizetype(length - kLengthSize)).trimmed().toLongLong();
            // A sanity bound: a length is only a hint for the buffer.
            if (expected > 0 && expected < (qint64(1) << 31))
                t->reply.body.reserve(qsizetype(expected) + kReplyBodyPadding);
        }
        return length;
    }

    static size_t onBody(char *data, size_t size, size_t count, void *userData)
    {
        auto *t = static_cast<Transfer *>(userData);
        const qsizetype length = qsizetype(size * count);
        QByteArray &body = t->reply.body;
        if (body.data_ptr().freeSpaceAtEnd() < length + kReplyBodyPadding)
            body.reserve(std::max(body.size() + length + kReplyBodyPadding, body.capacity() * 2));
        body.append(data, length);
        return size_t(length);
    }

    // A request whose response has not started by its deadline ends as timed out.
    void expireWaiting()
    {
        if (m_active.empty())
            return;
        const Clock::time_point now = Clock::now();
        std::vector<Transfer *> expired;
        for (const auto &[t, owner] : m_active)
            if (t->deadline && !t->responseStarted && now >= *t->deadline)
                expired.push_back(t);
        for (Transfer *t : expired)
            finish(t, CURLE_OPERATION_TIMEDOUT, kTimedOut, true);
    }

    int waitMs() const
    {
        // Idle, the thread sleeps until a request wakes it.
        if (m_active.empty())
            return 600000;
        long curlWants = -1;
        curl_multi_timeout(m_multi, &curlWants);
        long wait = curlWants < 0 ? 1000 : std::min(curlWants, 1000L);
        const Clock::time_point now = Clock::now();
        for (const auto &[t, owner] : m_active) {
            if (!t->deadline || t->responseStarted)
                continue;
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*t->deadline - now).count();
            wait = std::min(wait, std::max(0L, long(left)));
        }
        return int(wait);
    }

    void finish(Transfer *t, CURLcode result, const QString &errorOverride = {}, bool timedOut = false)
    {
        long status = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        curl_multi_remove_handle(m_multi, t->easy);
        EngineReply &reply = t->reply;
        const QString error = !errorOverride.isEmpty()
            ? errorOverride
            : redact::text(QString::fromUtf8(t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(result)));
        if (timedOut) {
            reply.outcome = EngineReply::Outcome::error;
            reply.timedOut = true;
            reply.errorText = error;
            reply.body.clear();
        } else if (status > 0) {
            reply.status = int(status);
            if (status != 200) {
                reply.outcome = EngineReply::Outcome::status;
            } else if (result == CURLE_OK) {
                reply.outcome = EngineReply::Outcome::ok;
            } else {
                // The status came, but the body broke off.
                reply.outcome = EngineReply::Outcome::error;
                reply.errorText = error;
            }
        } else {
            reply.outcome = EngineReply::Outcome::error;
            reply.errorText = error;
            reply.body.clear();
        }

        curl_slist_free_all(t->headers);
        t->headers = nullptr;
        m_idleHandles.push_back(t->easy);
        t->easy = nullptr;

        const auto it = m_active.find(t);
        std::shared_ptr<Transfer> transfer = std::move(it->second);
        m_active.erase(it);
        ResumeTarget &target = *transfer->resumeTarget;
        const std::lock_guard lock(target.mutex);
        if (target.object)
            QMetaObject::invokeMethod(
                target.object, [transfer] { transfer->waiter.resume(); }, Qt::QueuedConnection);
    }

    CURLM *m_multi = nullptr;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::shared_ptr<Transfer>> m_incoming; // guarded by m_mutex
    // The loop thread's own.
    std::unordered_map<Transfer *, std::shared_ptr<Transfer>> m_active;
    std::vector<CURL *> m_idleHandles;
    const QByteArray m_emptyBody;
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
    m_transfer->resumeTarget = resumeTargetOfThisThread();
    EngineTransport::instance().m_loop->submit(m_transfer);
}

EngineReply EngineTransport::Awaiter::await_resume()
{
    return std::move(m_transfer->reply);
}

} // namespace API
