#pragma once

#include "controller/provider/job_status_notifier.h"
#include "model/file_item.h"
#include "model/remote_item.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

// A finished path read as (remote, folder path): "box:a/b", "C:/:Users/ann",
// "/:/home/ann" and "/:C:/Users/ann". None for a text without ":".
struct FinishedFolder {
    QString remote;
    QString path;
    friend bool operator==(const FinishedFolder &, const FinishedFolder &) = default;
};
std::optional<FinishedFolder> parseFinishedPath(const QString &text);

// The folder entry of a tab's root or of the folder a root opens at.
FileItemPtr rootFolderOf(const RemoteItem &root);
FileItemPtr startFolderOf(const RemoteItem &root);

// The name a local root shows: the catalogue's "Local Disk" and the root in brackets.
QString localRootDisplayName(const QString &remoteName);

// The non-widget state of one explorer tab view: its roots, its current folder, the
// split ratios and the watch of the job watcher's finished paths. It lives as long as its
// tab, hidden or not.
class ExplorerViewState : public QObject
{
    Q_OBJECT
public:
    // Finished paths published before the state exists are not its business.
    // Without a watcher, only handleFinishedPaths() feeds it.
    ExplorerViewState(QList<RemoteItem> roots, int panelIndex, JobStatusNotifier *watcher, QObject *parent = nullptr);

    const QList<RemoteItem> &roots() const { return m_roots; }
    const RemoteItem &firstRoot() const { return m_roots.first(); }
    const FileItemList &rootFolders() const { return m_rootFolders; }
    int panelIndex() const { return m_panelIndex; }

    FileItemPtr selectedFolder() const { return m_selectedFolder; }
    // Emits selectedFolderChanged() when the folder is another entry.
    void setSelectedFolder(FileItemPtr folder);

    double firstRatio() const { return m_firstRatio; }
    double secondRatio() const { return m_secondRatio; }
    // One drag update of `delta` pixels along a split of `extent` pixels.
    void dragSplit(double delta, double extent);

    // Handles the entries of the watcher's list not handled before (by sequence number):
    // so each publication reloads once, and a second job ending in the same folder
    // reloads it again.
    void handleFinishedPaths(const QList<FinishedPath> &paths);
    // Whether a finished folder concerns this tab.
    bool concerns(const FinishedFolder &folder) const;

Q_SIGNALS:
    void selectedFolderChanged();
    // The local roots' names follow a change of language ("Local Disk (/)").
    void rootFoldersRelabelled();
    // One more listing of the unchanged current folder.
    void reloadRequested();
    // The tree marks the first node with this Path for reload.
    void treeReloadRequired(const QString &path);

private:
    QList<RemoteItem> m_roots;
    FileItemList m_rootFolders;
    int m_panelIndex;
    FileItemPtr m_selectedFolder;
    double m_firstRatio = 0.3;
    double m_secondRatio = 0.7;
    QPointer<JobStatusNotifier> m_watcher;
    quint64 m_handledSequence = 0;
};
