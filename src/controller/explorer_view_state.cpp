/*
 * Keeps one tab's folder view in step with finished jobs, language changes and splitter drags. The
 * constructor builds one folder entry per root, opens at the first root's start folder and
 * connects to the localization and job notifiers. A finished path is parsed into remote and
 * folder, matched against the tab, and then turned into tree and list reload signals. A sequence
 * mark carried between calls makes each entry count once.
 */
#include "controller/explorer_view_state.h"

#include "l10n/localization_notifier.h"

#include <algorithm>

namespace
{

bool beginsWithDriveRoot(const QString &text)
{
    return text.size() >= 3 && text.at(0).isLetter() && text.at(1) == QLatin1Char(':')
        && text.at(2) == QLatin1Char('/');
}

} // namespace

std::optional<FinishedFolder> parseFinishedPath(const QString &text)
{
    FinishedFolder folder;
    // The drive form is tested first because its first colon belongs to the drive: "C:/:Users/ann"
    // gives "C:/" and "Users/ann", where the general split would give "C" and ":Users/ann".
    if (text.size() >= 4 && text.at(1) == QLatin1Char(':') && text.at(2) == QLatin1Char('/')
        && text.at(3) == QLatin1Char(':')) {
        folder.remote = text.left(3);
        folder.path = text.mid(4);
    } else {
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        if (colon < 0)
            return std::nullopt;
        folder.remote = text.left(colon);
        folder.path = text.mid(colon + 1);
    }
    if (folder.path.startsWith(QLatin1Char('/')))
        folder.path.remove(0, 1);
    // A drive path filed under "/" is moved to its drive, so "/:C:/Users/ann" gives "C:/" and
    // "Users/ann", while "/:/home/ann" stays at "/" with "home/ann".
    if (folder.remote == QLatin1String("/") && beginsWithDriveRoot(folder.path)) {
        folder.remote = folder.path.left(3);
        folder.path = folder.path.mid(3);
    }
    return folder;
}

QString localRootDisplayName(const QString &remoteName)
{
    return localizationProvider().value()->localDisk() + QStringLiteral(" (") + remoteName + QLatin1Char(')');
}

FileItemPtr rootFolderOf(const RemoteItem &root)
{
    FileItemPtr folder = FileItem::create(QString(), true, QString(), QString(),
        root.isLocal ? root.remoteName : QStringLiteral("/"), QString(), -1, root.remoteName);
    folder->DisplayName = root.displayName.value_or(root.remoteName);
    return folder;
}

FileItemPtr startFolderOf(const RemoteItem &root)
{
    const QString name = root.path.isEmpty() ? QString() : root.path.section(QLatin1Char('/'), -1);
    return FileItem::create(std::nullopt, true, QString(), QString(), name, root.path, -1, root.remoteName);
}

ExplorerViewState::ExplorerViewState(
    QList<RemoteItem> roots, int panelIndex, JobStatusNotifier *watcher, QObject *parent)
    : QObject(parent)
    , m_roots(std::move(roots))
    , m_panelIndex(panelIndex)
    , m_watcher(watcher)
{
    Q_ASSERT(!m_roots.isEmpty());
    // Entries keep the order of m_roots; the relabelling below pairs the two lists by index.
    for (const RemoteItem &root : std::as_const(m_roots))
        m_rootFolders.append(rootFolderOf(root));
    m_selectedFolder = startFolderOf(m_roots.first());
    connect(&localizationProvider(), &LocalizationNotifier::changed, this, [this] {
        for (qsizetype i = 0; i < m_roots.size(); ++i) {
            if (m_roots[i].isLocal)
                m_rootFolders[i]->DisplayName = m_roots[i].displayName = localRootDisplayName(m_roots[i].remoteName);
        }
        Q_EMIT rootFoldersRelabelled();
    });
    if (m_watcher) {
        m_handledSequence = m_watcher->lastSequence();
        connect(m_watcher, &JobStatusNotifier::changed, this, [this] {
            if (m_watcher)
                handleFinishedPaths(m_watcher->value());
        });
    }
}

void ExplorerViewState::setSelectedFolder(FileItemPtr folder)
{
    if (!folder || folder == m_selectedFolder)
        return;
    m_selectedFolder = std::move(folder);
    Q_EMIT selectedFolderChanged();
}

void ExplorerViewState::dragSplit(double delta, double extent)
{
    if (extent <= 0)
        return;
    // The ratios move by opposite amounts: 50 pixels of 500 turn 0.3 and 0.7 into 0.4 and 0.6. As
    // they start with a sum of 1, they reach their limits together.
    m_firstRatio = std::clamp(m_firstRatio + delta / extent, 0.0, 1.0);
    m_secondRatio = std::clamp(m_secondRatio - delta / extent, 0.0, 1.0);
}

bool ExplorerViewState::concerns(const FinishedFolder &folder) const
{
    if (m_selectedFolder && folder.remote == m_selectedFolder->Remote.value_or(QString()))
        return true;
    // A path under "/" concerns a local tab even while its current folder belongs to another root.
    return folder.remote == QLatin1String("/") && firstRoot().isLocal;
}

void ExplorerViewState::handleFinishedPaths(const QList<FinishedPath> &paths)
{
    bool reload = false;
    // Entries are compared with the old mark throughout the loop, so their order does not matter:
    // with 4 handled, both 6 and 5 are taken and the mark becomes 6.
    quint64 newest = m_handledSequence;
    QStringList consumed;
    for (const FinishedPath &entry : paths) {
        if (entry.sequence <= m_handledSequence)
            continue;
        // Raised before the filter, so an entry that does not concern this tab now is not
        // reconsidered after the user changes folder.
        newest = std::max(newest, entry.sequence);
        const std::optional<FinishedFolder> folder = parseFinishedPath(entry.path);
        if (!folder || !concerns(*folder))
            continue;
        if (m_selectedFolder && folder->path == m_selectedFolder->Path)
            reload = true;
        Q_EMIT treeReloadRequired(folder->path);
        if (!consumed.contains(entry.path))
            consumed.append(entry.path);
    }
    m_handledSequence = newest;
    for (const QString &path : std::as_const(consumed))
        if (m_watcher)
            m_watcher->removePathAfterDelay(path);
    // Several entries naming the shown folder in one change are one reload.
    if (reload)
        Q_EMIT reloadRequested();
}
