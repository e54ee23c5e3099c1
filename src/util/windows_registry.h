#pragma once

#include <QString>

// The one registry question the application asks, kept apart from the code that needs it.
namespace windowsRegistry
{

// Whether the key `path` under HKEY_LOCAL_MACHINE can be opened for reading; it is closed
// again at once. A system without a registry has no such key. `error` gets the reason a
// key could not be opened, when the system gives one.
bool localMachineKeyExists(const QString &path, QString *error = nullptr);

} // namespace windowsRegistry
