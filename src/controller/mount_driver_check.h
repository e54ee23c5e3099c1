#pragma once

#include "controller/mount_dialog_state.h"

#include <QString>

#include <QCoroTask>

// Whether the engine host can mount: the driver that mounting needs (WinFsp on Windows,
// macFUSE on macOS) is looked for on this machine when the embedded engine runs here; an
// engine elsewhere cannot be checked.
namespace mountDriverCheck
{

enum class Result {
    installed,
    notInstalled, // embedded engine: the driver was not found on this machine
    cannotCheck, // an engine elsewhere
};

QCoro::Task<Result> check(MountEngineHost host);

// The pages to download the drivers from.
QString winFspDownloadUrl();
QString macFuseUrl();

} // namespace mountDriverCheck
