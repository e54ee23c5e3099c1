#pragma once

#include "model/provider_item.h"
#include "model/remote_about.h"
#include "model/remote_item.h"
#include "util/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

// The result of a storage-usage request. A time-out is an outcome of its own, so that
// the caller must decide what to show for it.
struct StorageUsage {
    enum class Outcome { measured, unknown, timedOut };
    Outcome outcome = Outcome::unknown;
    RemoteAbout about; // three -1 unless measured
    QString error; // for timedOut: "Failed to fetch data for <name> within the given time"

    bool timedOut() const { return outcome == Outcome::timedOut; }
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
QCoro::Task<Json> fetchRemoteConfig(QString name);
// "operations/about" for "<remoteName>:"; waits timeouts().storageUsage for the answer
// to start.
QCoro::Task<StorageUsage> fetchRemoteAbout(QString remoteName);
// "config/providers", posted without a body; none on any failure.
QCoro::Task<std::optional<QList<ProviderItem>>> fetchProviders();
// "config/create", "config/update", "config/delete": true when the engine said 200.
QCoro::Task<bool> createRemote(QString name, QString type, Json parameters);
QCoro::Task<bool> updateRemote(QString name, Json parameters);
QCoro::Task<bool> deleteRemote(QString name);
// The text of updateRemote's log line: the body with the parameters by name only.
QString updateBodyForLog(const QString &name, const Json &parameters);

} // namespace API
