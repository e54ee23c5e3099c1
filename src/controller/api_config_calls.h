#pragma once

#include "controller/api.h"
#include "model/provider_item.h"
#include "model/remote_about.h"
#include "model/remote_item.h"
#include "util/json_fwd.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

// The result of a storage-usage request. A time-out is an outcome of its own, so that
// the caller must decide what to show for it.
struct StorageUsage {
    // unknown: the backend measures nothing; failed: the engine or the transport refused.
    enum class Outcome { measured, unknown, timedOut, failed };
    Outcome outcome = Outcome::unknown;
    RemoteAbout about; // three -1 unless measured
    // for timedOut: "Failed to fetch data for <name> within the given time"; for failed:
    // the engine's reason as it gave it ("… ssh: handshake failed: …").
    QString error;

    bool timedOut() const { return outcome == Outcome::timedOut; }
    // Asking again would cost the backend another round of failed logins.
    bool failed() const { return outcome == Outcome::timedOut || outcome == Outcome::failed; }
};

// What a change of a remote's configuration ended in.
struct RemoteChange {
    bool done = false;
    // Why not, when the engine or the transport said: "invalid remote name", "connection
    // refused", …; empty when done.
    QString reason;
    // A new remote's name already names a stored one: nothing was sent.
    bool nameTaken = false;
    explicit operator bool() const { return done; }
};

// Decoders of the engine's answers; each throws DecodeError.
// "config/listremotes": the names of "remotes", in order.
QStringList decodeRemoteNames(const QByteArray &answer);
// "config/get": the remote's configuration with "remoteName" set to `name`. It holds the
// remote's secrets (passwords only obscured, which is reversible): never log it.
Json decodeRemoteConfig(const QByteArray &answer, const QString &name);
// The list entry for one remote; only name, type and provider are taken.
RemoteItem remoteItemFromConfig(const QString &name, const Json &config);
// "operations/about": nullopt when the answer says the remote does not support it.
std::optional<RemoteAbout> decodeAboutAnswer(const QByteArray &answer);

// The engine calls of the remote configuration: the remote list, one remote's
// configuration and storage usage, the backend catalogue, and creating, updating and
// deleting a remote. None throws; each gives its fallback value and writes its own
// lines (the list and the catalogue at debug level).
namespace API
{

// "config/listremotes", posted without a body; empty on any failure.
QCoro::Task<QStringList> fetchRemoteNames();
// "config/get": the configuration with "remoteName" added; an empty object on failure.
// `target`: the engine to ask, else the selected one (so for the calls below).
QCoro::Task<Json> fetchRemoteConfig(QString name, std::optional<EngineTarget> target = std::nullopt);
// "operations/about" for "<remoteName>:"; waits timeouts().storageUsage for the answer
// to start.
QCoro::Task<StorageUsage> fetchRemoteAbout(QString remoteName);
// "config/providers", posted without a body; none on any failure.
QCoro::Task<std::optional<QList<ProviderItem>>> fetchProviders();
// "config/create", "config/update", "config/delete": done when the engine said 200.
QCoro::Task<RemoteChange> createRemote(
    QString name, QString type, Json parameters, std::optional<EngineTarget> target = std::nullopt);
QCoro::Task<RemoteChange> updateRemote(QString name, Json parameters);
QCoro::Task<RemoteChange> deleteRemote(QString name, std::optional<EngineTarget> target = std::nullopt);
// The text of updateRemote's log line: the body with the parameters by name only.
QString updateBodyForLog(const QString &name, const Json &parameters);

} // namespace API
