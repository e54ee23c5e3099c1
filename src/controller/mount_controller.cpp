#include "controller/mount_controller.h"

#include "controller/api_mount_calls.h"
#include "util/app_log.h"
#include "util/json.h"

MountController &MountController::instance()
{
    static MountController *controller = new MountController; // lives as long as the process
    return *controller;
}

QCoro::Task<> MountController::init()
{
    co_await fetchMountOptions();
}

QCoro::Task<> MountController::fetchMountOptions()
{
    const quint64 generation = ++m_generation;
    const Json answer = co_await API::fetchMountOptions();
    if (generation != m_generation) {
        appLogDebug(QStringLiteral("fetchMountOptions: a newer load began; this answer is dropped"));
        co_return;
    }
    if (!answer.is_object() || answer.empty())
        co_return;
    QString error;
    std::optional<MountOptions> options = MountOptions::fromJson(answer, &error);
    if (!options) {
        appLogError(QStringLiteral("fetchMountOptions - Error: ") + error);
        // Defaults loaded before stay. Without them an engine that leaves a block out or
        // garbles a value still gets a mount dialog: what it did not say takes the engine's
        // documented default.
        if (_mountOptions)
            co_return;
        QStringList replaced;
        options = MountOptions::fromJson(MountOptions::withEngineDefaults(answer, &replaced), &error);
        if (!options)
            co_return;
        appLogWarning(QStringLiteral("fetchMountOptions: the engine's documented defaults are used for %1")
                          .arg(replaced.join(QStringLiteral(", "))));
    }
    _mountOptions = std::move(options);
    Q_EMIT changed();
}
