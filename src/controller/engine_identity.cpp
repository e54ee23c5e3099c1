/*
 * Decides whether a process id still stands for the engine that was started earlier, since the
 * system may have given the number to another program. A stored record of pid, executable and port
 * is read back from JSON, and its values can then be put through a chain of tests: running, owner,
 * executable, arguments, listening port. The first test that fails gives the verdict, and a
 * verdict can be put into words for a message. Each platform branch supplies the same five process
 * queries, so the chain itself has no platform code; exactly one branch is compiled.
 */
#include "controller/engine_identity.h"

#include "util/json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <cstring>
#include <iterator>

#if defined(Q_OS_WIN)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// The TCP table and the argument splitter need windows.h first.
#include <memory>
#include <vector>

#include <iphlpapi.h>
#include <shellapi.h>
#elif defined(Q_OS_MACOS)
#include <vector>

#include <arpa/inet.h>
#include <libproc.h>
#include <sys/proc.h>
#include <sys/proc_info.h>
#include <sys/sysctl.h>
#include <unistd.h>
#else
#include <dirent.h>
#include <unistd.h>
#endif

namespace engineIdentity
{

namespace
{

// File systems on Windows and macOS ignore case by default, so two spellings of one path must
// compare equal there.
Qt::CaseSensitivity pathCase()
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return Qt::CaseInsensitive;
#else
    return Qt::CaseSensitive;
#endif
}

// The canonical path follows symbolic links but is empty when the file does not exist. The
// fallback then tidies the text alone, so "/opt/x/../rclone" becomes "/opt/rclone".
QString resolved(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir::fromNativeSeparators(path)) : canonical;
}

// Platform facts about one process; each answers false or empty when it cannot tell, so
// that a process the platform says nothing about is never taken for ours.
bool isAlive(qint64 pid);
QString rawExecutableOf(qint64 pid);
QStringList argumentsOf(qint64 pid);
bool belongsToThisUser(qint64 pid);
bool ownsListeningSocket(qint64 pid, int port);

#if defined(Q_OS_WIN)

// OpenProcess reports failure with a null handle, which must not be passed to CloseHandle.
struct HandleCloser {
    void operator()(HANDLE handle) const
    {
        if (handle)
            CloseHandle(handle);
    }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// The limited query right is granted for more processes than the full one. SYNCHRONIZE is needed
// as well, because isAlive waits on the handle. The result is null when the process cannot be
// opened.
Handle openProcess(qint64 pid)
{
    return Handle(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, DWORD(pid)));
}

// A process that has ended can still be opened while someone holds a handle to it, so opening
// proves nothing. Its handle becomes signalled at exit; a wait of zero milliseconds that times out
// therefore means it is still running.
bool isAlive(qint64 pid)
{
    const Handle process = openProcess(pid);
    return process && WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

QString rawExecutableOf(qint64 pid)
{
    const Handle process = openProcess(pid);
    if (!process)
        return {};
    wchar_t buffer[32768];
    // The size counts characters, not bytes. On return it holds the length without the closing
    // NUL, which is what fromWCharArray needs.
    DWORD size = DWORD(std::size(buffer));
    if (!QueryFullProcessImageNameW(process.get(), 0, buffer, &size))
        return {};
    return QDir::fromNativeSeparators(QString::fromWCharArray(buffer, int(size)));
}

QStringList argumentsOf(qint64 pid)
{
    // ProcessCommandLineInformation (Windows 8.1 and later) of the native API.
    using Query = LONG(NTAPI *)(HANDLE, ULONG, PVOID, ULONG, PULONG);
    constexpr ULONG kCommandLineInformation = 60;
    struct CountedText {
        USHORT length;
        USHORT maximumLength;
        PWSTR buffer;
    };
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto query = ntdll ? reinterpret_cast<Query>(GetProcAddress(ntdll, "NtQueryInformationProcess")) : nullptr;
    const Handle process = openProcess(pid);
    if (!query || !process)
        return {};
    ULONG needed = 0;
    // This call has no buffer and is expected to fail; it serves to learn the size in `needed`.
    query(process.get(), kCommandLineInformation, nullptr, 0, &needed);
    if (needed < sizeof(CountedText))
        return {};
    std::vector<unsigned char> data(needed);
    // The native API returns a status code in which negative values are errors.
    if (query(process.get(), kCommandLineInformation, data.data(), needed, &needed) < 0)
        return {};
    const auto *text = reinterpret_cast<const CountedText *>(data.data());
    // The length is in bytes, so 20 bytes are 10 characters. The text pointer leads into `data`,
    // which must outlive this copy; the copy also supplies the closing NUL that the splitter
    // needs.
    const std::wstring line(text->buffer, text->length / sizeof(wchar_t));
    int count = 0;
    LPWSTR *parts = CommandLineToArgvW(line.c_str(), &count);
    if (!parts)
        return {};
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(QString::fromWCharArray(parts[i]));
    // The splitter returns the array and its strings as one block, so a single LocalFree releases
    // everything, after the copies are made.
    LocalFree(parts);
    return out;
}

// Returns the raw bytes of a TOKEN_USER, or nothing on failure. The Sid pointer inside refers to
// the same buffer, so the caller must keep the vector alive while it uses the Sid.
std::vector<unsigned char> tokenUser(HANDLE process)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token))
        return {};
    // Takes over the token so that each return below closes it.
    const Handle owned(token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> data(size);
    if (size == 0 || !GetTokenInformation(token, TokenUser, data.data(), size, &size))
        return {};
    return data;
}

bool belongsToThisUser(qint64 pid)
{
    const Handle process = openProcess(pid);
    if (!process)
        return false;
    const std::vector<unsigned char> theirs = tokenUser(process.get());
    const std::vector<unsigned char> mine = tokenUser(GetCurrentProcess());
    if (theirs.empty() || mine.empty())
        return false;
    return EqualSid(reinterpret_cast<const TOKEN_USER *>(theirs.data())->User.Sid,
        reinterpret_cast<const TOKEN_USER *>(mine.data())->User.Sid);
}

bool ownsListeningSocket(qint64 pid, int port)
{
    ULONG size = 0;
    // The first call gives the size and the second fills the table. If the table outgrows the
    // buffer in between, the second call fails and the answer is false.
    GetExtendedTcpTable(nullptr, &size, FALSE, AF_INET, TCP_TABLE_OWNER_PID_LISTENER, 0);
    std::vector<unsigned char> data(size);
    if (size == 0
        || GetExtendedTcpTable(data.data(), &size, FALSE, AF_INET, TCP_TABLE_OWNER_PID_LISTENER, 0) != NO_ERROR)
        return false;
    const auto *table = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID *>(data.data());
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
        // Port 5572 is 0x15C4 and is stored as 0xC415: the low byte 0x15 moves up, the high byte
        // 0xC4 moves down, and 5572 comes out again.
        const MIB_TCPROW_OWNER_PID &row = table->table[i];
        // The port is in network order in the low two bytes.
        const int local = int(((row.dwLocalPort & 0xFF) << 8) | ((row.dwLocalPort >> 8) & 0xFF));
        if (row.dwOwningPid == DWORD(pid) && local == port)
            return true;
    }
    return false;
}

#elif defined(Q_OS_MACOS)

bool isAlive(qint64 pid)
{
    proc_bsdinfo info {};
    if (proc_pidinfo(pid_t(pid), PROC_PIDTBSDINFO, 0, &info, PROC_PIDTBSDINFO_SIZE) != PROC_PIDTBSDINFO_SIZE)
        return false;
    // A zombie keeps its process entry until its parent collects it, so having an entry is not
    // enough.
    return info.pbi_status != SZOMB;
}

QString rawExecutableOf(qint64 pid)
{
    char buffer[PROC_PIDPATHINFO_MAXSIZE];
    if (proc_pidpath(pid_t(pid), buffer, sizeof(buffer)) <= 0)
        return {};
    return QString::fromUtf8(buffer);
}

QStringList argumentsOf(qint64 pid)
{
    // The first sysctl call below asks for the size, the second for the data. Each must yield at
    // least an int, because the argument count is read from the front without a further check.
    int mib[3] = { CTL_KERN, KERN_PROCARGS2, int(pid) };
    size_t size = 0;
    if (sysctl(mib, 3, nullptr, &size, nullptr, 0) != 0 || size < sizeof(int))
        return {};
    std::vector<char> data(size);
    if (sysctl(mib, 3, data.data(), &size, nullptr, 0) != 0 || size < sizeof(int))
        return {};
    // argc, the executable path, padding NULs, then argc NUL-terminated arguments.
    int argc = 0;
    memcpy(&argc, data.data(), sizeof(int));
    const char *at = data.data() + sizeof(int);
    const char *end = data.data() + size;
    while (at < end && *at)
        ++at;
    while (at < end && !*at)
        ++at;
    QStringList out;
    // The count must bound the loop because the environment strings follow the arguments in the
    // same block. An empty argument is kept as an empty string, so later positions do not shift.
    while (at < end && out.size() < argc) {
        const char *start = at;
        while (at < end && *at)
            ++at;
        out.append(QString::fromUtf8(start, int(at - start)));
        ++at;
    }
    return out;
}

bool belongsToThisUser(qint64 pid)
{
    proc_bsdinfo info {};
    if (proc_pidinfo(pid_t(pid), PROC_PIDTBSDINFO, 0, &info, PROC_PIDTBSDINFO_SIZE) != PROC_PIDTBSDINFO_SIZE)
        return false;
    // Both the effective and the real user must match, so a program running with changed rights is
    // not accepted.
    return info.pbi_uid == getuid() && info.pbi_ruid == getuid();
}

bool ownsListeningSocket(qint64 pid, int port)
{
    // Without a buffer the call returns the room needed in bytes; the second call tells how much
    // it really filled, and the list is cut to that.
    const int bytes = proc_pidinfo(pid_t(pid), PROC_PIDLISTFDS, 0, nullptr, 0);
    if (bytes <= 0)
        return false;
    std::vector<proc_fdinfo> fds(size_t(bytes) / sizeof(proc_fdinfo));
    const int filled = proc_pidinfo(pid_t(pid), PROC_PIDLISTFDS, 0, fds.data(), bytes);
    if (filled <= 0)
        return false;
    fds.resize(size_t(filled) / sizeof(proc_fdinfo));
    for (const proc_fdinfo &fd : fds) {
        if (fd.proc_fdtype != PROX_FDTYPE_SOCKET)
            continue;
        socket_fdinfo socket {};
        // A descriptor may be closed after the list was taken; such an entry is passed over and
        // the search goes on.
        if (proc_pidfdinfo(pid_t(pid), fd.proc_fd, PROC_PIDFDSOCKETINFO, &socket, PROC_PIDFDSOCKETINFO_SIZE)
            != PROC_PIDFDSOCKETINFO_SIZE)
            continue;
        if (socket.psi.soi_kind != SOCKINFO_TCP)
            continue;
        const tcp_sockinfo &tcp = socket.psi.soi_proto.pri_tcp;
        if (tcp.tcpsi_state == TSI_S_LISTEN && int(ntohs(uint16_t(tcp.tcpsi_ini.insi_lport))) == port)
            return true;
    }
    return false;
}

#else

QByteArray readProcFile(qint64 pid, const char *name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool isAlive(qint64 pid)
{
    const QByteArray stat = readProcFile(pid, "stat");
    // The program name stands in brackets and may itself contain spaces or ")", so the last ")" is
    // the one to trust. In "812 (a) b) S 1" the state "S" is two characters after it.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0 || close + 2 >= stat.size())
        return false;
    const char state = stat.at(close + 2);
    return state != 'Z' && state != 'X';
}

QString rawExecutableOf(qint64 pid)
{
    // A replaced executable reads "<path> (deleted)" and so matches nothing.
    return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
}

QStringList argumentsOf(qint64 pid)
{
    QByteArray text = readProcFile(pid, "cmdline");
    // Each argument ends with a NUL. Without dropping the last one, "rclone\0rcd\0" would split
    // into three parts, the third empty.
    if (text.endsWith('\0'))
        text.chop(1);
    if (text.isEmpty())
        return {};
    QStringList out;
    for (const QByteArray &part : text.split('\0'))
        out.append(QString::fromUtf8(part));
    return out;
}

bool belongsToThisUser(qint64 pid)
{
    // "Uid:" real, effective, saved and file-system uid: all of them ours.
    const QByteArray status = readProcFile(pid, "status");
    for (const QByteArray &line : status.split('\n')) {
        if (!line.startsWith("Uid:"))
            continue;
        // The fields are separated by tabs; simplified() turns each run of white space into one
        // space, so that split gives just the numbers.
        const QList<QByteArray> ids = line.mid(4).simplified().split(' ');
        if (ids.size() < 4)
            return false;
        for (const QByteArray &id : ids) {
            bool ok = false;
            if (id.toUInt(&ok) != getuid() || !ok)
                return false;
        }
        return true;
    }
    return false;
}

// The socket inodes that listen on `port` in this network namespace, IPv4 and IPv6.
QSet<QByteArray> listeningInodes(int port)
{
    QSet<QByteArray> inodes;
    // The kernel tables print ports as four upper-case hex digits: 5572 is "15C4" and 80 is
    // "0050".
    const QByteArray wanted = QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const char *table : { "/proc/net/tcp", "/proc/net/tcp6" }) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
            // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode
            if (fields.size() < 10)
                continue;
            const QByteArray &local = fields.at(1);
            const qsizetype colon = local.lastIndexOf(':');
            constexpr const char *kListen = "0A";
            if (colon < 0 || local.mid(colon + 1) != wanted || fields.at(3) != kListen)
                continue;
            // Inode 0 identifies no socket, so it could not be matched to a descriptor.
            if (fields.at(9) != "0")
                inodes.insert(fields.at(9));
        }
    }
    return inodes;
}

bool ownsListeningSocket(qint64 pid, int port)
{
    // The kernel's table names sockets by inode and not by process, so ownership is shown by
    // finding one of these inodes among the process's open descriptors.
    const QSet<QByteArray> inodes = listeningInodes(port);
    if (inodes.isEmpty())
        return false;
    const QByteArray folder = QStringLiteral("/proc/%1/fd").arg(pid).toLocal8Bit();
    DIR *dir = opendir(folder.constData());
    if (!dir)
        return false;
    bool found = false;
    while (dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const QByteArray link = folder + '/' + entry->d_name;
        char target[128];
        // readlink adds no closing NUL, hence the explicit length below. A descriptor that was
        // closed meanwhile gives an error and is skipped.
        const ssize_t length = readlink(link.constData(), target, sizeof(target) - 1);
        if (length <= 0)
            continue;
        // "socket:[12345]" has 14 characters: 8 in front and 1 behind are cut off, which leaves
        // the 5 digits of the inode.
        const QByteArray text(target, length);
        // "socket:[<inode>]"
        if (text.startsWith("socket:[") && text.endsWith(']') && inodes.contains(text.mid(8, text.size() - 9))) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

#endif

} // namespace

// Empty for a pid that is not positive or when the platform gives no path; otherwise the path is
// in the resolved form that check() compares.
QString executableOf(qint64 pid)
{
    if (pid <= 0)
        return {};
    const QString raw = rawExecutableOf(pid);
    return raw.isEmpty() ? QString() : resolved(raw);
}

// The tests run in a fixed order and the first failure is reported, so a later verdict implies
// that the earlier tests passed: notListening, for instance, means that user, executable and "rcd"
// all matched.
Check check(qint64 pid, const QString &executable, int port)
{
    Check out;
    if (pid <= 0 || !isAlive(pid)) {
        out.verdict = Verdict::notRunning;
        return out;
    }
    // The user first: another user's process tables are none of our business.
    if (!belongsToThisUser(pid)) {
        out.verdict = Verdict::otherUser;
        return out;
    }
    const QString running = executableOf(pid);
    // Both sides are resolved first, so a configured symbolic link matches the program it points
    // to. An empty path on either side counts as a mismatch.
    if (running.isEmpty() || executable.isEmpty() || QString::compare(running, resolved(executable), pathCase()) != 0) {
        out.verdict = Verdict::otherExecutable;
        return out;
    }
    // The engine is started as "<executable> rcd …".
    const QStringList arguments = argumentsOf(pid);
    if (arguments.size() < 2 || arguments.at(1) != QLatin1String("rcd")) {
        out.verdict = Verdict::notRcd;
        return out;
    }
    // The range is tested first because the platform queries expect a real port number.
    if (port <= 0 || port > 65535 || !ownsListeningSocket(pid, port)) {
        out.verdict = Verdict::notListening;
        return out;
    }
    out.verdict = Verdict::ours;
    return out;
}

QString describe(Verdict verdict)
{
    // There is no default label, so a compiler can warn when a new verdict has no text; `unknown`
    // leaves the switch for the general sentence at the end.
    switch (verdict) {
    case Verdict::ours: return QStringLiteral("it is the engine Tarnwick started");
    case Verdict::notRunning: return QStringLiteral("the process has ended");
    case Verdict::otherExecutable: return QStringLiteral("the process is not the configured rclone executable");
    case Verdict::notRcd: return QStringLiteral("the process is not rclone's remote control (rcd)");
    case Verdict::otherUser: return QStringLiteral("the process belongs to another user");
    case Verdict::notListening: return QStringLiteral("the process does not listen on the port");
    case Verdict::unknown: break;
    }
    return QStringLiteral("the process could not be examined");
}

} // namespace engineIdentity

// Writes the same three keys that fromText() requires, so a key renamed here must be renamed there
// too.
QString EngineIdentity::toText() const
{
    Json out = Json::object();
    out["pid"] = pid;
    out["executable"] = executable.toStdString();
    out["port"] = port;
    return json::dump(out);
}

// Gives a complete identity or none: broken JSON, a missing key or a value out of range all end in
// nullopt, so callers need not check single fields.
std::optional<EngineIdentity> EngineIdentity::fromText(const QString &text)
{
    try {
        const Json entry = json::parse(text.toUtf8());
        const std::optional<qint64> pid = json::optInteger(entry, "pid");
        const std::optional<QString> executable = json::optText(entry, "executable");
        const std::optional<qint64> port = json::optInteger(entry, "port");
        // The upper limit on the port also makes the narrowing to int below lossless.
        if (!pid || *pid <= 0 || !executable || executable->isEmpty() || !port || *port <= 0 || *port > 65535)
            return std::nullopt;
        EngineIdentity identity;
        identity.pid = *pid;
        identity.executable = *executable;
        identity.port = int(*port);
        return identity;
    } catch (const DecodeError &) {
        return std::nullopt;
    } catch (const Json::exception &) {
        return std::nullopt;
    }
}
