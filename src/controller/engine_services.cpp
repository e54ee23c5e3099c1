#include "controller/engine_services.h"

#include "controller/connection_controller.h"
#include "controller/fetch_remote_list.h"
#include "controller/mount_controller.h"
#include "controller/new_remote_controller.h"

void registerEngineServices()
{
    auto &store = ConnectionController::instance();
    store.addSelectionReinitializer(QStringLiteral("FetchRemoteList"), [] { return FetchRemoteList::instance().init(); });
    store.addSelectionReinitializer(QStringLiteral("NewRemoteController"),
                                    [] { return NewRemoteController::instance().init(); });
    store.addSelectionReinitializer(QStringLiteral("MountController"), [] { return MountController::instance().init(); });
}
