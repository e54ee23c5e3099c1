#include "controller/remote_creation.h"

#include "controller/fetch_remote_list.h"
#include "controller/new_remote_controller.h"
#include "util/app_log.h"

#include <QHash>

namespace
{

enum class Presence { absent, present, unknown };

// "config/get" answers {} for a name it does not know; fetchRemoteDetails adds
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

QHash<QString, SavesOfName> &savesByName()
{
    static QHash<QString, SavesOfName> saves;
    return saves;
}

} // namespace

QCoro::Task<bool> createRemoteLeavingNothingBroken(QString name, ProviderItem backend)
{
    const bool first = !savesByName().contains(name);
    ++savesByName()[name].running;
    if (first) {
        const Presence before = presenceIn(co_await fetchRemoteListProvider().fetchRemoteDetails(name));
        // A save that started while this one asked learnt "unknown", which is the safe side.
        savesByName()[name].before = before;
    }

    const bool created = co_await NewRemoteController::instance().createRemote(name, std::move(backend));
    SavesOfName &saves = savesByName()[name];
    --saves.running;
    if (created)
        saves.before = Presence::present; // an older save that fails later must not remove it
    if (saves.running > 0)
        co_return created;
    const Presence before = saves.before;
    savesByName().remove(name);
    if (created || before != Presence::absent)
        co_return created;

    const Presence after = presenceIn(co_await fetchRemoteListProvider().fetchRemoteDetails(name));
    // A save of the same name started meanwhile owns whatever stands under it now.
    if (after != Presence::present || savesByName().contains(name))
        co_return false;
    appLogInfo(QStringLiteral("Removing the half-made remote %1 that a failed create left behind").arg(name));
    co_await NewRemoteController::instance().deleteRemote(name);
    co_return false;
}
