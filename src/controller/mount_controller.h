#pragma once

#include "model/mount_options.h"

#include <QObject>

#include <QCoroTask>

#include <optional>

// The selected engine's mount and cache defaults and mount types, for the whole process;
// reloaded whenever a connection is selected. The mount dialog copies them when it opens.
class MountController : public QObject
{
    Q_OBJECT
public:
    static MountController &instance();

    // Unset until the first successful load.
    const std::optional<MountOptions> &mountOptions() const { return _mountOptions; }

    QCoro::Task<> init();
    // Replaces the defaults by the answering engine's. A failed load keeps the previous
    // ones; a load that finishes after a newer one began is dropped, so a slow answer of
    // the engine selected before never overwrites the current engine's defaults.
    QCoro::Task<> fetchMountOptions();

Q_SIGNALS:
    void changed();

private:
    using QObject::QObject;
    std::optional<MountOptions> _mountOptions;
    quint64 m_generation = 0;
};
