/*
 * Keeps the values of a mount dialog and turns them into a mount plan. The constructor and
 * setInitialValues() fill the fields, later calls and edits change them, and plan() reads them
 * without changing anything. On Windows the target is a drive letter or a folder on a drive, and
 * elsewhere it is a folder path. applyDrives() and setMountToLocalPath() can leave a target choice
 * that is not in the current list, which normalizeTargetChoice() corrects.
 */
#include "controller/mount_dialog_state.h"

#include "controller/mount_plan.h"
#include "util/engine_paths.h"
#include "util/json.h"

#include <QHostAddress>
#include <QUrl>
#include <QtGlobal>

#include <map>
#include <vector>

namespace
{

// First entry of the letter list and a marker, not a drive: plan() compares the choice with it and
// then picks a letter itself.
const QString kAuto = QStringLiteral("Auto:");

// The number of a field as the engine needs it; none for text that is no whole number.
std::optional<qint64> wholeNumber(const QString &text)
{
    // Read as decimal with outer spaces dropped: " 12 " gives 12, while an empty text, "1.5" or a
    // value beyond 64 bits gives none.
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Two decimals, as the hints show them.
QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

// `base` and `name` joined by "/": an empty part is left out, and a name that begins with
// "/" stands alone.
QString joinFolder(const QString &base, const QString &name)
{
    if (name.startsWith(QLatin1Char('/')) || base.isEmpty())
        return name;
    if (name.isEmpty())
        return base;
    return base.endsWith(QLatin1Char('/')) ? base + name : base + QLatin1Char('/') + name;
}

} // namespace

MountEngineHost MountEngineHost::of(const std::optional<ConnectionInfo> &connection)
{
    if (!connection)
        return {};
    MountEngineHost host { connection->os(), connection->isInternal(), connection->isInternal() };
    if (!host.onThisMachine) {
        const QString name = QUrl(connection->remoteAddress()).host();
        host.onThisMachine = name == QLatin1String("localhost") || QHostAddress(name).isLoopback();
    }
    return host;
}

MountDialogState::MountDialogState(
    MountEngineHost host, const MountOptions &defaults, QList<RemoteItem> remotes, QStringList localRoots)
    : remoteItems(std::move(remotes))
    , drives(std::move(localRoots))
    , mountOptions(defaults.copy())
    , m_host(std::move(host))
{
    for (const RemoteItem &item : remoteItems)
        remoteNames.append(item.remoteName);
    // Elsewhere the list stays empty, since only a Windows target can be a letter.
    if (m_host.isWindows())
        letters = allLetters();
    if (!mountOptions.mountTypes.isEmpty())
        mountOptions.mountType = mountOptions.mountTypes.first();
    // "writes" whatever the engine's default: without it most programs cannot write
    // through the mount.
    mountOptions.cacheMode = QStringLiteral("writes");
}

QStringList MountDialogState::allLetters()
{
    QStringList out { kAuto };
    for (char c = 'A'; c <= 'Z'; ++c)
        out.append(QString(QLatin1Char(c)) + QLatin1Char(':'));
    return out;
}

QString MountDialogState::pickedPath(const QString &path)
{
    return enginePaths::addLeadingSlash(path);
}

// Prefills the form for the location the dialog was opened on. The systems differ in which target
// fields they get, so each branch returns before the next one's values are set.
void MountDialogState::setInitialValues(const SyncInfo &location, const QString &userName, const QString &homePath)
{
    if (!location.remoteName.isEmpty())
        selectedRemote = enginePaths::deleteColonInString(location.remoteName);
    remotePath = pickedRemotePath(location.path);
    if (m_host.isWindows()) {
        targetChoice = kAuto;
        return;
    }
    if (m_host.isMacOS()) {
        targetPath = m_host.embedded ? QStringLiteral("Users/") + userName : QString();
        mountFolderName = location.remoteName;
        // 777 and 666: every user may read and write through the mount.
        mountOptions.vfs.dirPermsController = QStringLiteral("511");
        // The fields hold decimal text, because plan() parses them as such: octal 777 is 7*64 +
        // 7*8 + 7 = 511, and octal 666 is 6*64 + 6*8 + 6 = 438.
        mountOptions.vfs.filePermsController = QStringLiteral("438");
        return;
    }
    // The embedded engine's user may create a folder in its home, not at the root of the
    // file system.
    if (m_host.embedded)
        targetPath = homePath;
}

void MountDialogState::applyDrives(const QList<WindowsDrive> &found)
{
    // A found drive "C:" enters the drive list as "C:/" and leaves the free letters as "C:".
    // Removing single entries keeps the letters in alphabetical order, which plan() relies on to
    // take the highest.
    drives.clear();
    for (const WindowsDrive &drive : found) {
        drives.append(drive.drive + QLatin1Char('/'));
        if (const qsizetype i = letters.indexOf(drive.drive); i >= 0)
            letters.removeAt(i);
    }
}

void MountDialogState::chooseRemote(const QString &name)
{
    selectedRemote = name;
    // The old path belonged to the remote chosen before.
    remotePath.clear();
}

QString MountDialogState::pickedRemotePath(const QString &path)
{
    return enginePaths::removeLeadingSlashes(path);
}

// Switching on starts from the last local folder. Switching off resets only the choice and leaves
// targetPath as it was, which plan() does not read for a letter target.
void MountDialogState::setMountToLocalPath(bool on, const SyncInfo &lastLocal)
{
    mountToLocalPath = on;
    if (on) {
        lastLocalLocation = lastLocal;
        targetChoice = lastLocal.remoteName;
        targetPath = enginePaths::addLeadingSlash(lastLocal.path);
    } else {
        targetChoice = kAuto;
    }
}

QStringList MountDialogState::targetEntries() const
{
    return mountToLocalPath ? drives : letters;
}

// Falls back to the first entry when the current choice is not listed; for the letter list that is
// the automatic choice.
void MountDialogState::normalizeTargetChoice()
{
    const QStringList entries = targetEntries();
    if (!entries.contains(targetChoice))
        targetChoice = entries.isEmpty() ? QString() : entries.first();
}

QString MountDialogState::fs(const QStringList &localRoots) const
{
    const QString remote = selectedRemote.value_or(QString());
    // A local folder is named from its root ("/home/me", "C:/Users"); a remote's folder from
    // the remote's root, as the explorer lists it.
    const QString path
        = localRoots.contains(remote) ? enginePaths::addLeadingSlash(remotePath) : pickedRemotePath(remotePath);
    return enginePaths::makeFsString(remote, path, m_host.os, localRoots).first;
}

// Checks the fields in turn and returns at the first obstacle, with the kind naming it. Without a
// remote the plan comes back as constructed. Fields filled before an early return may be set
// already, so only a plan of kind ready is complete.
MountPlan MountDialogState::plan(const QStringList &localRoots) const
{
    MountPlan plan;
    if (!selectedRemote || selectedRemote->isEmpty())
        return plan;
    plan.fs = fs(localRoots);
    plan.onThisMachine = m_host.onThisMachine;

    if (m_host.isWindows() && !mountToLocalPath) {
        if (targetChoice == kAuto || targetChoice.isEmpty()) {
            // One entry means that only the automatic choice is left and no letter is free.
            if (letters.size() <= 1) {
                plan.kind = MountPlan::Kind::noFreeLetter;
                return plan;
            }
            plan.mountPoint = letters.last(); // the highest free letter
        } else {
            plan.mountPoint = targetChoice;
        }
    } else if (m_host.isWindows()) {
        // A typed full path ("D:/x") names its own drive; otherwise the path lies on the drive
        // of the list.
        const bool fullPath = targetPath.size() >= 2 && targetPath.at(1) == QLatin1Char(':');
        // The list's "C:/" loses its slash because the path brings its own: "C:/", "mnt" and the
        // name "box" give "C:/mnt/box". The name may be empty here, and the mount point is then
        // the path itself.
        QString drive = targetChoice;
        while (drive.endsWith(QLatin1Char('/')))
            drive.chop(1);
        const QString base = fullPath ? targetPath : drive + enginePaths::addLeadingSlash(targetPath);
        plan.mountPoint = joinFolder(base, mountFolderName);
    } else {
        if (mountFolderName.trimmed().isEmpty()) {
            plan.kind = MountPlan::Kind::nameRequired;
            return plan;
        }
        // "Users/ann" and "box" give the mount point "/Users/ann/box" and the folder to make
        // "Users/ann/box".
        const QString folder = joinFolder(targetPath, mountFolderName);
        plan.mountPoint = enginePaths::addLeadingSlash(folder);
        // The engine's local root is "/": the folder goes in as a path below it.
        plan.folderToMake = plan.mountPoint.mid(1);
    }

    const VFSOption &vfs = mountOptions.vfs;
    struct NumberField {
        const char *key;
        // Refers to the text inside mountOptions, so an entry must not outlive this call.
        const QString &text;
    };
    // On a Windows engine the permission fields are neither checked nor sent, so text in them
    // cannot block the mount.
    const bool permissions = !m_host.isWindows();
    std::vector<NumberField> fields { { "CacheMaxSize", vfs.cacheMaxSizeController },
        { "CacheMaxAge", vfs.cacheMaxAgeController }, { "DirCacheTime", vfs.dirCacheTimeController } };
    if (permissions) {
        fields.push_back({ "FilePerms", vfs.filePermsController });
        fields.push_back({ "DirPerms", vfs.dirPermsController });
    }
    std::map<std::string, qint64> numbers;
    // The first field that fails is the one reported, so the order of the list decides which error
    // is shown.
    for (const NumberField &field : fields) {
        const std::optional<qint64> value = wholeNumber(field.text);
        if (!value) {
            plan.kind = MountPlan::Kind::notAWholeNumber;
            plan.invalidField = QLatin1String(field.key);
            return plan;
        }
        numbers[field.key] = *value;
    }

    plan.mountType = mountOptions.mountType;
    plan.mountOpt = Json::object();
    plan.mountOpt["VolumeName"] = mountOptions.mount.volumeNameController.toStdString();
    plan.mountOpt["NetworkMode"] = mountOptions.mount.networkMode;
    plan.mountOpt["AllowOther"] = mountOptions.mount.allowOther;
    if (permissions)
        plan.mountOpt["AllowNonEmpty"] = true;
    plan.vfsOpt = Json::object();
    plan.vfsOpt["CacheMode"] = mountOptions.cacheMode.toStdString();
    // The lookups below find their keys, because the loop above returned unless every listed field
    // was parsed.
    plan.vfsOpt["CacheMaxSize"] = numbers["CacheMaxSize"];
    plan.vfsOpt["CacheMaxAge"] = numbers["CacheMaxAge"];
    plan.vfsOpt["DirCacheTime"] = numbers["DirCacheTime"];
    plan.vfsOpt["ReadOnly"] = vfs.readOnly;
    if (permissions) {
        plan.vfsOpt["FilePerms"] = numbers["FilePerms"];
        plan.vfsOpt["DirPerms"] = numbers["DirPerms"];
    }
    // Set last, after all checks have passed.
    plan.kind = MountPlan::Kind::ready;
    return plan;
}

namespace mountHints
{

// Shows a byte count in readable units: 536870912 gives "(512.00 MB)" and 1073741824, being 1024
// MB, gives "(1.00 GB)". The text "-1" drops the brackets, an empty field leaves them empty, and
// text that is no whole number counts as 0.
QString sizeHint(const QString &field, const QString &description)
{
    QString out = QLatin1Char('*') + description + QLatin1Char(' ');
    if (field == QLatin1String("-1"))
        return out;
    QString size;
    if (!field.isEmpty()) {
        const double megabytes = double(wholeNumber(field).value_or(0)) / 1048576.0;
        size = megabytes >= 1024 ? twoDecimals(megabytes / 1024) + QStringLiteral(" GB")
                                 : twoDecimals(megabytes) + QStringLiteral(" MB");
    }
    return out + QLatin1Char('(') + size + QLatin1Char(')');
}

// The field is in nanoseconds, 6e10 to the minute, so 300000000000 shows as 5.00. An empty field
// shows no number, and unreadable text shows 0.00.
QString durationHint(const QString &field, const QString &description, const QString &minutes)
{
    const QString shown = field.isEmpty() ? QString() : twoDecimals(double(wholeNumber(field).value_or(0)) / 6e10);
    return QLatin1Char('*') + description + QStringLiteral(" (") + shown + QLatin1Char(' ') + minutes
        + QLatin1Char(')');
}

} // namespace mountHints

QString currentUserName()
{
    // The first variable with a value wins; one that is set but empty is passed over.
    for (const char *name : { "LOGNAME", "USER", "LNAME", "USERNAME" }) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
    return QStringLiteral("Unknown");
}
