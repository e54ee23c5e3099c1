/*
 * Tells whether a machine-wide registry key opens for reading; on other systems the answer is a
 * plain no with a reason.
 */
#include "util/windows_registry.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace windowsRegistry
{

bool localMachineKeyExists(const QString &path, QString *error)
{
#ifdef Q_OS_WIN
    HKEY key = nullptr;
    // wchar_t has 16 bits on Windows, so the zero-terminated UTF-16 text can be passed as it is.
    const LONG status
        = RegOpenKeyExW(HKEY_LOCAL_MACHINE, reinterpret_cast<const wchar_t *>(path.utf16()), 0, KEY_READ, &key);
    if (status != ERROR_SUCCESS) {
        if (error)
            *error = QStringLiteral("RegOpenKeyEx failed with code %1").arg(status);
        return false;
    }
    RegCloseKey(key);
    return true;
#else
    Q_UNUSED(path);
    if (error)
        *error = QStringLiteral("no registry on this system");
    return false;
#endif
}

} // namespace windowsRegistry
