/*
 * Keeps the tabs of one explorer panel: it opens them, closes them, selects them, stores the
 * remote ones in the preferences, and publishes the folder in view through SyncItemsInfo. The
 * first panel builds its local tab asynchronously before it reads the stored tabs, while the
 * others read theirs at once. Until that read is done, a pending flag holds saves back so that
 * they can't overwrite tabs not yet loaded. Code that resumes after an await must first check that
 * the panel still lives, and a generation counter drops local builds overtaken by a newer one.
 */
#include "controller/explorer_panel_view_state.h"

#include "controller/drive_listing.h"
#include "controller/explorer_view_state.h"
#include "controller/fetch_remote_list.h"
#include "controller/selected_connection.h"
#include "controller/sync_items_info.h"
#include "l10n/localization_notifier.h"
#include "model/preferences.h"
#include "model/windows_drive.h"
#include "util/app_log.h"
#include "util/engine_paths.h"
#include "util/fire_and_forget.h"

#include <QTimer>

#include <array>
#include <exception>

#include <l10n/app_localizations.h>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace
{

// QPointer entries turn null when their panel is destroyed, so the destructor has nothing to
// unregister.
std::array<QPointer<ExplorerPanelViewState>, 3> &livePanels()
{
    static std::array<QPointer<ExplorerPanelViewState>, 3> panels;
    return panels;
}

// Keys start at 1 and are shared by all panels. A closed tab's key isn't given out again, so a
// late call holding it finds no tab instead of a wrong one.
quint64 nextTabKey()
{
    static quint64 key = 0;
    return ++key;
}

QString localDiskText()
{
    return localizationProvider().value()->localDisk();
}

// The account name from the user database, by the process's user id; empty on failure.
QString accountName()
{
#ifdef Q_OS_UNIX
    // The entry belongs to the C library and may be overwritten by a later lookup, so the name is
    // copied out at once.
    if (const passwd *entry = getpwuid(getuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
#endif
    return QString();
}

// Paths inside a local root carry no leading "/": the engine lists "/" with "home/ann",
// and finished paths and the table's rows compare against that form.
QString withoutLeadingSlashes(QString path)
{
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return path;
}

} // namespace

QString StoredTab::toText() const
{
    return remoteName + QLatin1Char('/') + remoteType + QLatin1Char('/') + provider;
}

// QStringList::value yields an empty string for a missing piece: "gdrive/drive" gives the name
// "gdrive", the type "drive" and an empty provider.
StoredTab StoredTab::parse(const QString &text)
{
    const QStringList pieces = text.split(QLatin1Char('/'));
    return StoredTab { pieces.value(0), pieces.value(1), pieces.value(2) };
}

QString storedTabsKey(int panelIndex)
{
    return QStringLiteral("tabs_") + QString::number(panelIndex);
}

// Headers keep their full width while they and the plus button fit, then share what is left
// equally. In a 500 wide pane, 3 tabs need 3 * 150 + 32 = 482 and stay at 150; 4 would need 632,
// so each gets (500 - 32) / 4 = 117.
int explorerTabHeaderWidth(int tabCount, int paneWidth)
{
    constexpr int kHeader = 150;
    constexpr int kPlusButton = 32;
    if (tabCount <= 0 || tabCount * kHeader + kPlusButton <= paneWidth)
        return kHeader;
    return (paneWidth - kPlusButton) / tabCount;
}

int explorerCardColumns(int paneWidth)
{
    if (paneWidth < 500)
        return 2;
    if (paneWidth < 700)
        return 3;
    return 4;
}

ExplorerPanelViewState::ExplorerPanelViewState(bool isFirstPanel, int panelIndex, QObject *parent)
    : QObject(parent)
    , m_isFirstPanel(isFirstPanel)
    , m_panelIndex(panelIndex)
{
    // A later panel with the same index takes over the entry.
    if (panelIndex >= 0 && panelIndex < 3)
        livePanels()[size_t(panelIndex)] = this;
}

ExplorerPanelViewState::~ExplorerPanelViewState() = default;

int ExplorerPanelViewState::indexOfKey(quint64 key) const
{
    for (int i = 0; i < m_tabs.size(); ++i)
        if (m_tabs.at(i).key == key)
            return i;
    return -1;
}

void ExplorerPanelViewState::start()
{
    if (m_isFirstPanel) {
        // Set before the timer fires, so that a save asked for in between is held back too.
        m_storedTabsPending = true;
        QTimer::singleShot(0, this, [this] { fireAndForget(startFirstPanel(), QStringLiteral("startFirstPanel")); });
    } else {
        loadTabs();
    }
}

// The local tab is awaited first so that it comes before the stored ones in the tab order.
QCoro::Task<> ExplorerPanelViewState::startFirstPanel()
{
    QPointer<ExplorerPanelViewState> self(this);
    co_await addLocalDiskTab();
    if (!self)
        co_return;
    // A reset meanwhile has replaced the stored tabs already.
    if (m_storedTabsPending)
        loadTabs();
    // Each tab added above selected itself, which leaves the last one current; this goes back to
    // the first. With no tabs it does nothing.
    selectTab(0);
}

void ExplorerPanelViewState::addTab(
    const QString &remoteName, const QString &provider, const QString &remoteType, bool save)
{
    appLogDebug(QStringLiteral("addTab: ") + remoteName);
    QString type = remoteType;
    QString prov = provider;
    // Without a type, both type and provider come from the remote list, and the provider passed in
    // is dropped.
    if (type.isEmpty()) {
        const RemoteItem listed = fetchRemoteListProvider().getRemoteItem(remoteName);
        type = listed.type;
        prov = listed.provider.value_or(QString());
    }
    addTabWithRootItems({ RemoteItem(remoteName, type, false, QString(), prov) });
    if (save)
        saveTabs();
}

void ExplorerPanelViewState::addTabWithRootItems(QList<RemoteItem> roots, const QString &tabLabel)
{
    // No tab may exist without a root: the code here calls roots.first() on tabs without checking.
    if (roots.isEmpty())
        return;
    for (RemoteItem &root : roots)
        root.displayName = root.isLocal ? localRootDisplayName(root.remoteName) : root.remoteName;
    ExplorerTab tab;
    tab.key = nextTabKey();
    tab.tabLabel = tabLabel.isEmpty() ? roots.first().remoteName : tabLabel;
    tab.roots = std::move(roots);
    m_tabs.append(std::move(tab));
    m_selectedIndex = int(m_tabs.size()) - 1;
    Q_EMIT tabsChanged();
}

void ExplorerPanelViewState::removeTabByKey(quint64 key)
{
    const int position = indexOfKey(key);
    if (position >= 0)
        removeTabByIndex(position);
}

void ExplorerPanelViewState::removeTabByIndex(int position)
{
    if (m_tabs.isEmpty() || position < 0 || position >= m_tabs.size())
        return;
    m_tabs.removeAt(position);
    // Closing a tab before or at the selected one moves the selection one to the left, but not
    // below 0. With tab 2 selected, closing tab 0 gives 1, which is still the same tab; closing
    // tab 2 itself selects its left neighbour.
    if (m_selectedIndex >= position)
        m_selectedIndex = std::max(0, m_selectedIndex - 1);
    Q_EMIT tabsChanged();
    if (m_tabs.isEmpty()) {
        SyncItemsInfo::instance().setSyncInfo(m_panelIndex, QString(), QString());
    } else {
        publishSelectedLocation();
    }
    saveTabs();
}

void ExplorerPanelViewState::publishSelectedLocation()
{
    if (m_selectedIndex < 0 || m_selectedIndex >= m_tabs.size())
        return;
    const ExplorerTab &tab = m_tabs.at(m_selectedIndex);
    if (tab.selectedFolder)
        SyncItemsInfo::instance().setSyncInfo(m_panelIndex, tab.roots.first().remoteName, tab.selectedFolder->Path);
}

void ExplorerPanelViewState::selectTab(int position)
{
    if (position < 0 || position >= m_tabs.size())
        return;
    m_selectedIndex = position;
    publishSelectedLocation();
    Q_EMIT tabsChanged();
}

void ExplorerPanelViewState::selectJobTab(const QString &name)
{
    if (enginePaths::isLocalFs(name)) {
        selectTab(0);
        return;
    }
    for (int i = 0; i < m_tabs.size(); ++i) {
        appLogDebug(QStringLiteral("tab.label = ") + m_tabs.at(i).tabLabel);
        // Compared by the first root's name, not the label, since a tab's label can differ from
        // it.
        if (m_tabs.at(i).roots.first().remoteName == name) {
            selectTab(i);
            return;
        }
    }
    addTabWithRootItems({ RemoteItem(name, QStringLiteral("remote")) });
    saveTabs();
}

void ExplorerPanelViewState::resetTabs()
{
    m_tabs.clear();
    m_selectedIndex = 0;
    // A reset replaces whatever was stored, read yet or not.
    m_storedTabsPending = false;
    Q_EMIT tabsChanged();
    // Starting a new build raises the generation, so one still waiting for its drives adds nothing
    // when it resumes.
    if (m_isFirstPanel)
        fireAndForget(addLocalDiskTab(), QStringLiteral("addLocalDiskTab"));
    saveTabs();
}

void ExplorerPanelViewState::saveTabs() const
{
    // The tab list is still incomplete here, and writing it would lose the stored tabs. The
    // request is only noted, and loadTabs() carries it out.
    if (m_storedTabsPending) {
        m_saveWhenLoaded = true;
        return;
    }
    QStringList texts;
    for (const ExplorerTab &tab : m_tabs)
        if (!tab.isLocal())
            texts.append(StoredTab { tab.tabLabel, tab.remoteType(), tab.provider() }.toText());
    preferences().setValue(storedTabsKey(m_panelIndex), texts);
}

void ExplorerPanelViewState::loadTabs()
{
    readStoredTabs();
    // Must be cleared before the held save runs, or saveTabs() would only put it off again. That
    // save then writes the restored tabs together with those opened meanwhile.
    m_storedTabsPending = false;
    if (m_saveWhenLoaded) {
        m_saveWhenLoaded = false;
        saveTabs();
    }
}

void ExplorerPanelViewState::readStoredTabs()
{
    const QString key = storedTabsKey(m_panelIndex);
    if (!preferences().contains(key))
        return;
    // A stored text is always a remote tab (local tabs are never stored), so a remote whose
    // name equals the Local Disk label is restored like any other.
    for (const QString &text : preferences().value(key).toStringList()) {
        const StoredTab stored = StoredTab::parse(text);
        if (stored.remoteName.isEmpty())
            continue;
        // Passes false for save, as saving after each tab would replace the stored list with a
        // half-read one.
        addTab(stored.remoteName, stored.provider, stored.remoteType, false);
    }
}

// Gives one root per drive, or nullopt when the listing fails or names no drive. It touches no
// member after the await, so it may finish even if the panel is gone.
QCoro::Task<std::optional<QList<RemoteItem>>> ExplorerPanelViewState::windowsRoots()
{
    const std::optional<ConnectionInfo> connection = SelectedConnection::instance().value();
    const bool embedded = connection && connection->isInternal();
    QString homeDrive;
    QString homePath;
    const QString profile = qEnvironmentVariable("UserProfile");
    // The environment describes this machine, so it is used only with the internal engine.
    // "C:\Users\ann" splits into the drive "C:" and the path "Users/ann", where mid(3) skips
    // "C:\".
    if (embedded && !profile.isEmpty()) {
        homeDrive = profile.left(1) + QLatin1Char(':');
        homePath = profile.mid(3).replace(QLatin1Char('\\'), QLatin1Char('/'));
        appLogDebug(QStringLiteral("userHomeDrive: ") + homeDrive);
        appLogDebug(QStringLiteral("userHomePath: ") + homePath);
    }
    QList<WindowsDrive> drives;
    try {
        drives = co_await driveListing::getDrives(embedded);
    } catch (const std::exception &e) {
        appLogError(QStringLiteral("getDrives - Error: ") + QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
    QList<RemoteItem> roots;
    for (const WindowsDrive &drive : std::as_const(drives)) {
        if (drive.drive.isEmpty())
            continue;
        const QString name = drive.drive + QLatin1Char('/');
        // Only the home drive gets a start path; the others open at their root. Case is ignored,
        // so "c:" matches "C:".
        const bool home = !homeDrive.isEmpty() && drive.drive.compare(homeDrive, Qt::CaseInsensitive) == 0;
        roots.append(RemoteItem(name, QStringLiteral("local"), true, home ? homePath : QString()));
    }
    if (roots.isEmpty())
        co_return std::nullopt;
    co_return roots;
}

QCoro::Task<> ExplorerPanelViewState::addLocalDiskTab()
{
    // Each call takes a new number; after the await, a number that no longer matches means that a
    // newer call has taken over.
    const quint64 generation = ++m_localDiskGeneration;
    QPointer<ExplorerPanelViewState> self(this);
    const std::optional<ConnectionInfo> connection = SelectedConnection::instance().value();
    QString os = QStringLiteral("windows");
    if (!connection)
        appLogError(
            QStringLiteral("No connection info. It means Tarnwick has no connection to rclone (internal or remote)."));
    else
        os = connection->os();

    if (os == QLatin1String("windows")) {
        std::optional<QList<RemoteItem>> roots = co_await windowsRoots();
        if (!self || generation != m_localDiskGeneration)
            co_return;
        // The local roots are those of the newest build only.
        SyncItemsInfo &info = SyncItemsInfo::instance();
        // Cleared before the result is checked, so a failed listing leaves no roots of an earlier
        // build behind.
        info.localRoots.clear();
        if (!roots) {
            appLogError(QStringLiteral("No drive found for the Local Disk tab"));
            co_return;
        }
        for (const RemoteItem &root : std::as_const(*roots))
            info.localRoots.append(root.remoteName);
        addTabWithRootItems(*roots, localDiskText());
        co_return;
    }
    // A missing connection leaves os at "windows", so connection is always set in this branch.
    if (os == QLatin1String("macos") || os == QLatin1String("linux")) {
        QString startPath;
        if (connection->isInternal())
            startPath = os == QLatin1String("macos") ? QStringLiteral("Users/") + accountName()
                                                     : withoutLeadingSlashes(qEnvironmentVariable("HOME"));
        // An empty account name leaves just "Users/", which is dropped so that the tab opens at
        // the root.
        if (os == QLatin1String("macos") && startPath == QLatin1String("Users/"))
            startPath.clear();
        SyncItemsInfo &info = SyncItemsInfo::instance();
        // The list outlives a reset, so the check keeps repeated builds from adding "/" twice.
        if (!info.localRoots.contains(QStringLiteral("/")))
            info.localRoots.append(QStringLiteral("/"));
        addTabWithRootItems(
            { RemoteItem(QStringLiteral("/"), QStringLiteral("local"), true, startPath) }, localDiskText());
        co_return;
    }
    // These systems get no local tab, and that is not logged as an error.
    if (os == QLatin1String("android") || os == QLatin1String("ios"))
        co_return;
    appLogError(QStringLiteral("Unsupported OS"));
}

// The tab is found by key because its position may have shifted, or the tab may have closed, since
// the caller got it. An unknown key or a null folder changes nothing.
void ExplorerPanelViewState::handleSelectedItemChanged(quint64 key, FileItemPtr folder)
{
    const int position = indexOfKey(key);
    if (position < 0 || !folder)
        return;
    m_tabs[position].selectedFolder = folder;
    SyncItemsInfo::instance().setSyncInfo(m_panelIndex, folder->Remote.value_or(QString()), folder->Path);
}

// Nothing needs saving here, since local tabs are left out of the stored list.
void ExplorerPanelViewState::setLocalDiskLabel(const QString &label)
{
    for (ExplorerTab &tab : m_tabs)
        if (tab.isLocal())
            tab.tabLabel = label;
}

// The result is null for an index outside 0 to 2, and for a panel not yet created or already
// destroyed, so callers must check it.
QPointer<ExplorerPanelViewState> explorerPanelState(int panelIndex)
{
    if (panelIndex < 0 || panelIndex >= 3)
        return {};
    return livePanels()[size_t(panelIndex)];
}
