#include "controller/remote_creation.h"

#include "controller/new_remote_controller.h"
#include "util/app_log.h"
#include "util/json.h"

#include <QHash>

namespace
{

enum class Presence { absent, present, unknown };

// "config/get" answers {} for a name it does not know; fetchRemoteConfig adds
// "remoteName" to every answer and gives an empty object only when the request failed.
Presence presenceIn(const Json &details)
{
    if (!details.is_object() || details.empty())
        return Presence::unknown;
    return details.contains("type") ? Presence::present : Presence::absent;
}

// The saves of one name that overlap (a cancelled save whose request still runs, and the
// next): whether the name was free before the first began, and how many still run.
struct SavesOfName {
    Presence before = Presence::unknown;
    int running = 0;
};

// By engine address and remote name: two engines may each hold a remote of one name.
using SaveKey = std::pair<QString, QString>;

QHash<SaveKey, SavesOfName> &savesByName()
{
    static QHash<SaveKey, SavesOfName> saves;
    return saves;
}

} // namespace

QCoro::Task<RemoteChange> createRemoteLeavingNothingBroken(QString name, ProviderItem backend)
{
    // Named and already optional: GCC 12 mishandles temporaries made inside a co_await.
    const std::optional<API::EngineTarget> target = API::currentTarget();
    const SaveKey key { target->serverURL, name };
    const bool first = !savesByName().contains(key);
    ++savesByName()[key].running;
    if (first) {
        const Presence before = presenceIn(co_await API::fetchRemoteConfig(name, target));
        // A save that started while this one asked learnt "unknown", which is the safe side.
        savesByName()[key].before = before;
    }
    if (savesByName()[key].before == Presence::present) {
        // config/create would replace the stored remote with the new one.
        if (--savesByName()[key].running == 0)
            savesByName().remove(key);
        RemoteChange refused;
        refused.nameTaken = true;
        refused.reason = QStringLiteral("A remote with this name already exists");
        co_return refused;
    }

    const RemoteChange created
        = co_await NewRemoteController::instance().createRemote(name, std::move(backend), target);
    SavesOfName &saves = savesByName()[key];
    --saves.running;
    if (created)
        saves.before = Presence::present; // an older save that fails later must not remove it
    if (saves.running > 0)
        co_return created;
    const Presence before = saves.before;
    savesByName().remove(key);
    if (created || before != Presence::absent)
        co_return created;

    const Presence after = presenceIn(co_await API::fetchRemoteConfig(name, target));
    // A save of the same name started meanwhile owns whatever stands under it now.
    if (after != Presence::present || savesByName().contains(key))
        co_return created;
    appLogInfo(QStringLiteral("Removing the half-made remote %1 that a failed create left behind").arg(name));
    co_await NewRemoteController::instance().deleteRemote(name, target);
    co_return created;
}
