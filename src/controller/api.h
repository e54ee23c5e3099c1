#pragma once

#include "controller/engine_reply.h"
#include "model/connection_info.h"
#include "model/operation_status.h"
#include "util/app_log.h"
#include "util/json_fwd.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

class JobStateLogSink;

// The engine's remote-control client. Every request of the process shares one server
// address and one authorization, which follow the selected connection; the calls for
// each endpoint live beside this file in namespace API, built on post() and call():
// - api_job_calls.h: jobs that change files (copyfile, movefile, mkdir, delete, purge,
//   rmdir), sync/copy, sync/move, sync/sync, sync/bisync, the bisync command, job/stop;
// - api_status_calls.h: job/status, core/stats, core/transferred, core/du, config/paths,
//   core/version, core/command, the local authorisation server;
// - api_listing.h: operations/list, read into FileItems off the GUI thread;
// - api_config_calls.h: remotes (config/listremotes, get, providers, create, update,
//   delete) and operations/about;
// - api_mount_calls.h: options/get, mount/types, mount, listmounts, unmount, unmountall;
// - api_request_bodies.h: the request bodies several of those families send;
// - api_call.h: call(), the whole convention of a call that decodes its answer.
// Every request goes out through engine_transport.h, which sends the status reads
// pipelined on the kept connections of engine_pipeline.h.
namespace API
{

// One engine's address and authorization, as the shared ones stood when it was taken: a
// request sent to it reaches that engine also after another connection has been selected.
struct EngineTarget {
    QString serverURL;
    QByteArray authorization; // the header's value, as sent
    bool embedded = false;
    friend bool operator==(const EngineTarget &, const EngineTarget &) = default;
};

struct RequestOptions {
    // false: "Authorization" alone and no body (config/listremotes, config/providers).
    bool withBody = true;
    // How long to wait for the response to start; none: the HTTP client's own limits.
    std::optional<std::chrono::milliseconds> timeout;
    // The engine to ask; none: the selected one (the shared address).
    std::optional<EngineTarget> target;
    // See EngineRequest: the most bytes the answer may have, and how long the request
    // may go without a byte from the engine.
    std::optional<qint64> maxBodyBytes;
    std::optional<std::chrono::milliseconds> silenceTimeout;
    qint64 heardBytes = 1;
};

// The process-wide time limits; tests shorten them.
struct Timeouts {
    std::chrono::milliseconds versionProbe { 10000 };
    std::chrono::milliseconds storageUsage { 10000 };
    // A folder listing that gets less than listingHeardBytes from the engine in this
    // long ends (an engine that sends nothing, or trickles).
    std::chrono::milliseconds listingSilence { 60000 };
    qint64 listingHeardBytes = 64 * 1024;
};
Timeouts &timeouts();

QString serverURL();
QMap<QString, QString> headers();
// Base64 of "user:password" of the selected connection when it uses an account, else "".
QString getCredentials();
// Rebuilds the shared address and authorization from the selected connection.
void updateConnectionInfo();
// The selected engine as a target of its own.
EngineTarget currentTarget();

// The "error" text of an engine's failure answer ({"error": …, "status": 500}), when it
// has one; a 401 answers plain text.
std::optional<QString> engineErrorText(const QByteArray &body);

// Told of each request to the shared address that got no answer at all (refused, reset;
// not a time-out): the engine manager tells from it that its engine has gone.
void setUnansweredRequestObserver(std::function<void(const QUrl &)> observer);

// Where the calls' job-state rows go (CallLog::jobType): the process's job-state log sets
// itself here when it is made. Without one the rows are dropped.
void setJobStateLog(JobStateLogSink *log);

// Asked before any request to the embedded connection (the shared address or a probe):
// whether `url` is the address of the engine this process has checked to be its own. A
// request it refuses is never sent and fails at once ("rclone is not running"): after the
// engine has gone, or before it is known, any program may listen on that port and would
// receive the embedded credential.
void setEmbeddedAddressCheck(std::function<bool(const QUrl &)> check);

// POSTs args (or nothing) to serverURL()/endpoint with the shared headers, or to the
// options' target.
QCoro::Task<EngineReply> post(QString endpoint, Json args, RequestOptions options = {});
// The same with an empty object as the arguments.
QCoro::Task<EngineReply> post(QString endpoint);
// The same frame to any address and authorization value ("Basic …").
QCoro::Task<EngineReply> postTo(
    QUrl url, QString authorization, std::optional<QByteArray> body, std::optional<std::chrono::milliseconds> timeout);

// What the version request to a probed connection brought back.
struct VersionAnswer {
    bool answered = false; // a 200 with an engine's version answer
    int status = 0; // the HTTP status, when one came
    bool noAnswer = false; // nothing answered: no connection, refused, timed out
    QString error; // the line's error text, without credentials
};

// Probes `connection` at the address and credentials typed in its edit fields; on
// success records the engine's os and version in it. Adds a job-state row only when
// `ref` is given. Never throws.
QCoro::Task<VersionAnswer> probeVersion(ConnectionInfoPtr connection, JobStateLogSink *ref = nullptr);
// probeVersion's answer as yes or no.
QCoro::Task<bool> getVersion(ConnectionInfoPtr connection, JobStateLogSink *ref = nullptr);
// One authenticated request ("config/listremotes") to the same address with the same
// credential: newer engines answer core/version to anyone. Writes an error line (and,
// with `ref`, a job-state row) when the engine refuses it.
QCoro::Task<EngineReply> probeAccess(ConnectionInfoPtr connection, JobStateLogSink *ref = nullptr);

// How a call reports its failures and its job-state row (see call()).
struct CallLog {
    QString failurePrefix; // "<prefix>. Status Code: <status>"
    QString operation; // "<operation> - Error: <text>"
    std::optional<QString> jobType; // when set, one job-state row per request
    enum class SuccessDetails { replyJson, empty } successDetails = SuccessDetails::replyJson;
    bool bareStatusInFailureRow = false; // the row's details are the status alone
    bool failureAtDebug = false; // the status line goes to debug, not error
};

// The call's job-state row, when it has a job type.
void addCallRow(const CallLog &log, const QString &eventType, OperationStatus status, const QString &details);
// Report one finished request by its log rules: the log line and row of a failure, or
// the success row.
void logStatusFailure(const CallLog &log, int status);
void logError(const CallLog &log, const QString &error);
void logSuccess(const CallLog &log, const QString &details);

} // namespace API
