#pragma once

#include "model/windows_drive.h"

#include <QList>
#include <QString>

#include <QCoroTask>

// The drive letters of the machine that runs the engine.
namespace driveListing
{

// Embedded engine: the local machine's drive listing. External engine: "core/du" for A: to
// Z:, one after another, leaving out the letters that give no answer. Throws
// std::runtime_error when the listing command cannot be run.
QCoro::Task<QList<WindowsDrive>> getDrives(bool embedded);

// The output of `wmic logicaldisk get caption,freespace /format:csv` on Windows. Other
// systems have no drive letters: a header-only listing.
QCoro::Task<QString> logicalDiskListing();

} // namespace driveListing
