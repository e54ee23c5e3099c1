/*
 * Keeps the list of engine connections, the embedded one and the selection, and carries each
 * change to the preference store, the protected password storage, the job database and
 * SelectedConnection. init loads all of it; later changes go through the add, edit, remove and
 * select coroutines, which save first and then emit changed(). Requests follow whatever
 * publishSelection last set. Members can change at each co_await, so the methods take copies or
 * look an entry up again after one. Passwords are stored by display name, which ties renaming and
 * removing to the key of the old name.
 */
#include "controller/connection_controller.h"

#include "controller/api.h"
#include "controller/rclone_manager.h"
#include "controller/secret_store.h"
#include "controller/selected_connection.h"
#include "db/database.h"
#include "model/job.h"
#include "model/preference_keys.h"
#include "model/preferences.h"
#include "util/app_log.h"
#include "util/fire_and_forget.h"
#include "util/json.h"
#include "util/redact.h"

#include <QUrl>

#include <memory>

namespace
{

// Takes a copy because toJson() also moves the edit texts into the fields, which would change the
// caller's record.
QString entryText(ConnectionInfo connection)
{
    return json::dump(connection.toJson());
}

// Gives nullopt both for text that is no JSON and for valid JSON that is no object, such as "[1]",
// so callers have one case to skip.
std::optional<Json> parseEntry(const QString &text)
{
    try {
        Json entry = json::parse(text.toUtf8());
        if (entry.is_object())
            return entry;
    } catch (const DecodeError &) {
    }
    return std::nullopt;
}

// An older entry may still hold a plain "password".
QString loggable(const QString &text)
{
    const std::optional<Json> entry = parseEntry(text);
    return entry ? json::dump(redact::json(*entry)) : QStringLiteral("<unreadable>");
}

// Rebuilds the record from its fields with the user name and password replaced and the other
// fields kept.
ConnectionInfo withCredential(const ConnectionInfo &connection, const QString &user, const QString &password)
{
    ConnectionInfo::Fields f = connection.fields();
    f.userName = user;
    f.password = password;
    return ConnectionInfo(f);
}

ConnectionInfo withPassword(const ConnectionInfo &connection, const QString &password)
{
    return withCredential(connection, connection.userName(), password);
}

// The version probe on a copy, so that the edit texts of the caller's record play no part.
QCoro::Task<ConnectionInfo> probed(ConnectionInfo connection)
{
    const auto result = co_await ConnectionController::probeCopy(std::move(connection));
    co_return result.second;
}

// 401 and 403 give refused; any other status, such as 500, gives failed.
ConnectionProbe::Outcome outcomeOfStatus(int status)
{
    return status == 401 || status == 403 ? ConnectionProbe::Outcome::refused : ConnectionProbe::Outcome::failed;
}

} // namespace

ConnectionController &connectionControllerProvider()
{
    static ConnectionController *store = new ConnectionController;
    return *store;
}

// Works in two stages, and the first that fails decides the outcome. The version answer comes
// first because it fills in the connection; the authenticated call follows only if
// options.proveAccess is set. The connection is shared so that it lives across both waits.
QCoro::Task<ConnectionProbe> ConnectionController::probe(ConnectionInfoPtr connection, ProbeOptions options)
{
    const API::VersionAnswer version = co_await API::probeVersion(connection, options.log);
    ConnectionProbe result;
    result.status = version.status;
    result.error = version.error;
    if (!version.answered) {
        result.outcome = version.noAnswer ? ConnectionProbe::Outcome::noAnswer : outcomeOfStatus(version.status);
        co_return result;
    }
    if (options.proveAccess) {
        const API::EngineReply access = co_await API::probeAccess(connection, options.log);
        if (!access.ok()) {
            // The failed access call replaces the status and error of the version call, which had
            // succeeded and would explain nothing.
            result.status = access.status;
            result.error = access.errorText;
            result.outcome = access.outcome == API::EngineReply::Outcome::status ? outcomeOfStatus(access.status)
                                                                                 : ConnectionProbe::Outcome::noAnswer;
            co_return result;
        }
    }
    result.outcome = ConnectionProbe::Outcome::answered;
    co_return result;
}

QCoro::Task<std::pair<ConnectionProbe, ConnectionInfo>> ConnectionController::probeCopy(
    ConnectionInfo connection, ProbeOptions options)
{
    auto copy = std::make_shared<ConnectionInfo>(ConnectionInfo::copy(connection));
    const ConnectionProbe result = co_await probe(copy, options);
    // Copied out whatever the outcome, so after a failed probe the caller still gets a usable
    // record.
    std::pair<ConnectionProbe, ConnectionInfo> answered(result, ConnectionInfo::copy(*copy));
    co_return answered;
}

std::optional<ConnectionInfo> ConnectionController::currentConnection() const
{
    return SelectedConnection::instance().value();
}

// The way by which this class changes the selection; nullopt clears it. It neither saves nor emits
// changed(), which is left to the callers.
void ConnectionController::publishSelection(std::optional<ConnectionInfo> connection)
{
    SelectedConnection::instance().set(std::move(connection));
    API::updateConnectionInfo();
}

// Callbacks run in the order they were added, at the end of each selectConnection. The publishing
// done by init does not run them.
void ConnectionController::addSelectionReinitializer(QString what, std::function<QCoro::Task<>()> reinitialize)
{
    m_reinitializers.append({ std::move(what), std::move(reinitialize) });
}

// Protected storage wins over a password in the entry. With both present, the stored one is used
// and true asks for the entry to be rewritten; with just the entry's, it is moved and the result
// is also true; with neither, the password stays empty and the result is false.
QCoro::Task<bool> ConnectionController::loadPassword(ConnectionInfo *connection)
{
    const QString key = SecretStore::connectionPasswordKey(connection->displayName());
    const QString legacy = connection->password();
    const std::optional<QString> stored = co_await secretStore().read(key);
    if (stored) {
        *connection = withPassword(*connection, *stored);
        co_return !legacy.isEmpty();
    }
    if (legacy.isEmpty())
        co_return false;
    // Awaited before true is returned, so the caller drops the plain text from the entry only
    // after the write has come back.
    co_await secretStore().write(key, legacy);
    co_return true;
}

// The embedded engine's user name and password come from the engine manager at each call, not from
// the protected entry that loadPassword reads.
QCoro::Task<ConnectionInfo> ConnectionController::withEmbeddedCredential(ConnectionInfo connection)
{
    const RcCredential pair = co_await RcloneManager::instance().credential();
    co_return withCredential(connection, pair.user, pair.password);
}

QCoro::Task<> ConnectionController::init()
{
    m_prefs = &preferences();
    QSettings &prefs = *m_prefs;
    prefs.sync();

    // Makes a second init replace the list instead of appending to it.
    m_connections.clear();
    if (prefs.contains(PreferenceKeys::connections)) {
        const QStringList texts = prefs.value(PreferenceKeys::connections).toStringList();
        QStringList shown;
        for (const QString &text : texts)
            shown.append(loggable(text));
        appLogDebug(QStringLiteral("connectionsStrList = ") + appLogList(shown));
        bool rewrite = false;
        for (const QString &text : texts) {
            const std::optional<Json> entry = parseEntry(text);
            if (!entry) {
                appLogWarning(QStringLiteral("Skipped a stored connection that is no JSON object"));
                continue;
            }
            ConnectionInfo connection = ConnectionInfo::fromJson(*entry);
            const bool moved = co_await loadPassword(&connection);
            // One moved password is enough to write the whole list again, once, after the loop.
            if (moved)
                rewrite = true;
            m_connections.append(connection);
        }
        // Written again without the plain passwords of older entries.
        if (rewrite)
            co_await saveConnections();
    }

    m_internalConnection.reset();
    if (prefs.contains(PreferenceKeys::internalConnection)) {
        const QString text = prefs.value(PreferenceKeys::internalConnection).toString();
        appLogDebug(QStringLiteral("internalConnectionStr = ") + loggable(text));
        if (const std::optional<Json> entry = parseEntry(text)) {
            const ConnectionInfo loaded = ConnectionInfo::fromJson(*entry);
            // Read from the record as loaded, since pairing replaces its password and would hide
            // that the entry held one.
            const bool legacy = !loaded.password().isEmpty();
            // Not probed: the probe carries the embedded credential, and whatever listens on
            // the stored port now may not be the engine. The engine manager checks it first.
            const ConnectionInfo paired = co_await withEmbeddedCredential(loaded);
            m_internalConnection = paired;
            if (legacy)
                prefs.setValue(PreferenceKeys::internalConnection, entryText(loaded));
        }
    }

    if (prefs.contains(PreferenceKeys::selectedConnection)) {
        const QString text = prefs.value(PreferenceKeys::selectedConnection).toString();
        if (const std::optional<Json> entry = parseEntry(text)) {
            ConnectionInfo connection = ConnectionInfo::fromJson(*entry);
            bool rewrite = false;
            if (connection.isInternal()) {
                // Noted before the pairing below overwrites the password.
                rewrite = !connection.password().isEmpty();
                const ConnectionInfo paired = co_await withEmbeddedCredential(connection);
                connection = paired;
            } else {
                rewrite = co_await loadPassword(&connection);
            }
            if (rewrite)
                prefs.setValue(PreferenceKeys::selectedConnection, entryText(connection));
            if (!connection.isInternal()) {
                // The probe's outcome is not looked at: an engine that does not answer now is
                // still selected, with what the entry says about it.
                const ConnectionInfo selected = co_await probed(connection);
                publishSelection(selected);
            } else if (const int port = RcloneManager::instance().port();
                       port != -1 && QUrl(connection.remoteAddress()).port() == port) {
                // The engine this process already checked and uses.
                publishSelection(m_internalConnection ? *m_internalConnection : connection);
            }
            // Otherwise the embedded selection waits for the engine manager, which selects
            // the embedded connection once its engine is known to be ours.
        }
    }
    prefs.sync();
}

void ConnectionController::setInternalConnection(ConnectionInfo connection)
{
    // This may run before init, which otherwise sets m_prefs.
    if (!m_prefs)
        m_prefs = &preferences();
    m_internalConnection = connection;
    const QString text = entryText(connection);
    appLogDebug(QStringLiteral("setInternalConnection : conInfoStr  = ") + text);
    m_prefs->setValue(PreferenceKeys::internalConnection, text);
    m_prefs->sync();
    const std::optional<ConnectionInfo> selected = currentConnection();
    // A named connection of the user's stays selected when the embedded engine changes.
    if (!selected || selected->displayName().isEmpty() || selected->isInternal())
        fireAndForget(selectConnection(connection), QStringLiteral("selectConnection"));
}

QCoro::Task<> ConnectionController::selectConnection(ConnectionInfo connection)
{
    if (!m_prefs)
        m_prefs = &preferences();
    // Published before the probe, so that requests go to the new endpoint during the wait; the
    // second call below adds what the engine reported.
    publishSelection(connection);
    // A known os means that an engine has answered for this record, so the probe is skipped. If
    // the probe brings nothing, the connection is saved and selected all the same.
    if (connection.os().isEmpty()) {
        const ConnectionInfo answered = co_await probed(connection);
        connection = answered;
    }
    m_prefs->setValue(PreferenceKeys::selectedConnection, entryText(connection));
    m_prefs->sync();
    publishSelection(connection);
    // Comes after the final publish, so the callbacks see the complete selection. They are started
    // and not awaited: changed() may reach listeners before they are done.
    for (const auto &[what, reinitialize] : m_reinitializers)
        fireAndForget(reinitialize(), what);
    Q_EMIT changed();
}

QCoro::Task<> ConnectionController::addConnection(ConnectionInfo connection)
{
    m_connections.append(connection);
    co_await saveConnections();
    // The first connection added becomes the selection; later ones leave the current choice alone.
    if (!currentConnection())
        fireAndForget(selectConnection(connection), QStringLiteral("selectConnection"));
    Q_EMIT changed();
}

QCoro::Task<> ConnectionController::saveConnections()
{
    if (!m_prefs)
        m_prefs = &preferences();
    QStringList texts;
    // By reference on purpose: toJson() takes the edit texts into the list's own records, and the
    // names and passwords read below depend on that.
    for (ConnectionInfo &connection : m_connections)
        texts.append(json::dump(connection.toJson()));
    appLogDebug(QStringLiteral("saveConnections : connectionsStrList = ") + appLogList(texts));
    m_prefs->setValue(PreferenceKeys::connections, texts);
    m_prefs->sync();
    // A copy: the list may change while the keyring answers.
    const QList<ConnectionInfo> saved = m_connections;
    for (const ConnectionInfo &connection : saved) {
        const QString key = SecretStore::connectionPasswordKey(connection.displayName());
        // An empty password deletes the protected entry, so that a password the user cleared does
        // not come back at the next load.
        if (connection.password().isEmpty())
            co_await secretStore().remove(key);
        else {
            const QString password = connection.password();
            co_await secretStore().write(key, password);
        }
    }
}

QCoro::Task<> ConnectionController::editConnection(ConnectionInfo oldConnection, ConnectionInfo newConnection)
{
    // Checked before anything is renamed, so an unknown connection leaves jobs and storage
    // untouched.
    if (!m_connections.contains(oldConnection))
        co_return;
    newConnection.toJson(); // takes the editor's texts into the fields
    const QString oldName = oldConnection.displayName();
    const QString newName = newConnection.displayName();
    // Goes first: if the database throws here, the list, the preferences and the protected entry
    // are still as they were.
    co_await Job::updateConnectionName(Database::instance(), oldName, newName);
    // Looked up again, because the list may have changed during the wait and an earlier index
    // could point at another entry.
    const qsizetype index = m_connections.indexOf(oldConnection);
    if (index < 0)
        co_return;
    m_connections[index] = newConnection;
    // With an unchanged name the key is the same, and saveConnections below overwrites its value.
    // After a rename it writes the new key and would leave the old one behind.
    if (oldName != newName) {
        const QString oldKey = SecretStore::connectionPasswordKey(oldName);
        co_await secretStore().remove(oldKey);
    }
    co_await saveConnections();
    const std::optional<ConnectionInfo> selected = currentConnection();
    // The selection is matched by the old name and selected again, so that it takes over the
    // edited address and credential. selectConnection emits changed() too, so listeners hear twice
    // in that case.
    if (selected && selected->displayName() == oldName)
        co_await selectConnection(newConnection);
    Q_EMIT changed();
}

QCoro::Task<bool> ConnectionController::removeConnection(ConnectionInfo connection)
{
    const qsizetype index = m_connections.indexOf(connection);
    // An unknown connection counts as success: there were no jobs that failed to be deleted.
    if (index < 0)
        co_return true;
    // Taken out before the first wait, so that a save running meanwhile does not write it back.
    m_connections.removeAt(index);
    const QString name = connection.displayName();
    // A job database that cannot be read is left as it is, and the connection goes all the
    // same: its saved jobs stay in the file.
    bool jobsDeleted = true;
    try {
        co_await Job::deleteJobByConnectionName(Database::instance(), name);
    } catch (const DatabaseError &e) {
        jobsDeleted = false;
        appLogError(QStringLiteral("The saved jobs of %1 were not deleted: the job database could not be read (%2)")
                        .arg(name, e.text()));
    }
    const QString key = SecretStore::connectionPasswordKey(name);
    // Needed here because saveConnections handles the keys of connections still in the list and
    // would not touch this one.
    co_await secretStore().remove(key);
    co_await saveConnections();
    const std::optional<ConnectionInfo> selected = currentConnection();
    if (selected && selected->displayName() == name) {
        // Nothing selected: no request may go on to the removed endpoint with its
        // credential, nor to a default port where some other engine may listen.
        publishSelection(std::nullopt);
        // m_prefs is set by now, since saveConnections fills it when it is null.
        m_prefs->remove(PreferenceKeys::selectedConnection);
        m_prefs->sync();
    }
    Q_EMIT changed();
    co_return jobsDeleted;
}

QCoro::Task<> ConnectionController::updateInternalConnectionInfo()
{
    if (!m_internalConnection)
        co_return;
    const ConnectionInfo copy = ConnectionInfo::copy(*m_internalConnection);
    const std::optional<ConnectionInfo> selected = currentConnection();
    // Compared before the probe, because saving the fresh record replaces m_internalConnection and
    // the old selection might no longer equal it.
    const bool wasSelected = selected && *selected == *m_internalConnection;
    const ConnectionInfo fresh = co_await probed(copy);
    saveRcloneVersionInternalConnection(fresh);
    // If something else is selected, the new data is stored quietly, without changed().
    if (wasSelected) {
        publishSelection(fresh);
        Q_EMIT changed();
    }
}

QCoro::Task<> ConnectionController::renewSelection()
{
    const std::optional<ConnectionInfo> selected = currentConnection();
    if (!selected)
        co_return;
    // A reference into a member, so it is copied on the next line, before the first wait, after
    // which the member may be replaced.
    const ConnectionInfo &base = selected->isInternal() && m_internalConnection ? *m_internalConnection : *selected;
    auto candidate = std::make_shared<ConnectionInfo>(ConnectionInfo::copy(base));
    // The result is ignored; what counts is what the probe writes into candidate. Without an
    // answer the same connection is selected again, which still runs the callbacks.
    co_await probe(candidate);
    const ConnectionInfo next = *candidate;
    co_await selectConnection(next);
}

// Stores like setInternalConnection but leaves the selection alone, so
// updateInternalConnectionInfo can decide for itself whether to publish.
void ConnectionController::saveRcloneVersionInternalConnection(ConnectionInfo connection)
{
    if (!m_prefs)
        m_prefs = &preferences();
    m_internalConnection = connection;
    m_prefs->setValue(PreferenceKeys::internalConnection, entryText(connection));
    m_prefs->sync();
}

// This and the four checks below ask about the host of the selected engine, which may be another
// machine than the one running this process.
bool ConnectionController::isWindows() const
{
    return SelectedConnection::instance().hostOsIs(QStringLiteral("windows"));
}
bool ConnectionController::isLinux() const
{
    return SelectedConnection::instance().hostOsIs(QStringLiteral("linux"));
}
bool ConnectionController::isMacOS() const
{
    return SelectedConnection::instance().hostOsIs(QStringLiteral("macos"));
}
bool ConnectionController::isIOS() const
{
    return SelectedConnection::instance().hostOsIs(QStringLiteral("ios"));
}
bool ConnectionController::isAndroid() const
{
    return SelectedConnection::instance().hostOsIs(QStringLiteral("android"));
}
