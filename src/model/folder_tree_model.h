#pragma once

#include "model/file_item.h"
#include "model/folder_listing.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QSet>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <vector>

// The folder tree of one explorer tab: the tab's roots and, below each node that has been
// read, its subfolders as the last listing gave them. The listings live in a cache keyed
// by the node's Remote followed directly by its Path; a node is read once and then served
// from the cache until it is read again by force (a reload). Nodes wrap the listing's own
// FileItem objects, so the tab view and the tree speak of the same items.
class FolderTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Role {
        ItemRole = Qt::UserRole + 1, // FileItemPtr
        LoadingRole, // bool: the node's Path is being read
        ListedRole, // bool: the node has a cache entry
        SelectedFolderRole, // bool: same Remote and Path as the selected folder
    };

    // The subfolders of a folder (the view gives the engine's listing of folders only).
    using Lister = std::function<QCoro::Task<FolderListing>(FileItemPtr folder)>;

    FolderTreeModel(FileItemList rootFolders, Lister lister, QObject *parent = nullptr);
    ~FolderTreeModel() override;

    void setLister(Lister lister) { m_lister = std::move(lister); }

    const FileItemList &rootFolders() const { return m_roots; }
    FileItemPtr selectedFolder() const { return m_selectedFolder; }
    // Repaints the highlight of the old and the new selected folder.
    void setSelectedFolder(FileItemPtr folder);

    static QString cacheKey(const FileItem &node);
    // The cache entry of a node, or null when it has none. O(1).
    const FileItemList *cachedChildren(const FileItem &node) const;
    bool isListed(const FileItem &node) const { return cachedChildren(node) != nullptr; }
    // Whether the node's Path is in the loading set (the Path alone: roots that share the
    // empty path show as loading together).
    bool isLoading(const FileItem &node) const { return m_loading.contains(node.Path); }
    bool isAnyLoading() const { return !m_loading.isEmpty(); }

    // Reads the node's subfolders unless it is listed already (or `force`), stores them as
    // its cache entry and shows them as new, collapsed rows. A reload drops the cached
    // subtrees of children that are gone. `updateState` shows the node as loading meanwhile.
    // A listing that fails stores nothing: an unread node stays unread (its chevron reads it
    // again), a reloaded one keeps its last listing. Completes with false when it stored
    // nothing (already listed, a failure, or the model is gone).
    QCoro::Task<bool> loadChildren(FileItemPtr node, bool force = false, bool updateState = true);

    // Breadth-first over the roots and the cached listings (collapsed ones too): the first
    // node whose Path equals `path` (Remote not compared); its Dirty flag is set and it is
    // returned. Null when no node has that path.
    FileItemPtr markReloadRequired(const QString &path);

    // The node's index, made along its Parent chain when its row was not asked for yet;
    // invalid for an item that is no node of this tree. O(1) for a row made already.
    QModelIndex indexOfItem(const FileItemPtr &item) const;
    FileItemPtr itemAt(const QModelIndex &index) const;
    // The shown node of `folder` under `root` by path segments, or null.
    FileItemPtr findNode(const FileItemPtr &root, const QString &path) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // An unread node is read when a view opens it.
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

Q_SIGNALS:
    // A node was read (successfully or not); `failure` carries why a read failed (the
    // engine's reason where it gave one), empty after a success.
    void childrenLoaded(FileItemPtr node, QString failure);
    // The loading state of some node changed.
    void loadingChanged();

private:
    struct Node;
    Node *nodeOf(const QModelIndex &index) const;
    Node *nodeFor(const FileItem *item) const;
    QModelIndex indexOfNode(const Node *node) const;
    void buildChildren(Node *node) const;
    void replaceChildren(Node *node, const FileItemList &children);
    void dropVanishedSubtrees(const FileItemList &oldChildren, const FileItemList &newChildren, const FileItem &node);
    void forgetNodes(Node *node);

    FileItemList m_roots;
    std::vector<std::unique_ptr<Node>> m_rootNodes;
    QHash<QString, FileItemList> m_cache;
    QSet<QString> m_loading;
    QSet<QString> m_failed; // cache keys whose last read failed
    // Every materialised node by its item, for O(1) index lookups.
    mutable QHash<const FileItem *, Node *> m_nodes;
    FileItemPtr m_selectedFolder;
    Lister m_lister;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
