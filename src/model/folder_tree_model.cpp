/*
 * Serves a lazily read folder tree from two layers: a cache of listings by remote and path, and
 * Node objects that are made from it when rows are first asked for. A view opening an unread node
 * goes through canFetchMore and fetchMore to loadChildren, which awaits the lister, stores the
 * listing and then swaps the node's rows. Building rows never starts a read. Since a read can
 * outlast the model, the coroutine checks a shared flag after it resumes.
 */
#include "model/folder_tree_model.h"

#include "model/file_type_display.h"
#include "util/engine_paths.h"
#include "util/fire_and_forget.h"

#include <QQueue>

#include <algorithm>
#include <exception>

// One materialised row. Model indexes and m_nodes hold its raw address, so it lives behind a
// unique_ptr and stays put when the vector of its siblings grows. A root has a null parent.
struct FolderTreeModel::Node {
    FileItemPtr item;
    Node *parent = nullptr;
    int row = 0;
    // Made from the cache entry the first time a view asks for them.
    bool built = false;
    std::vector<std::unique_ptr<Node>> children;
};

FolderTreeModel::FolderTreeModel(FileItemList rootFolders, Lister lister, QObject *parent)
    : QAbstractItemModel(parent)
    , m_roots(std::move(rootFolders))
    , m_lister(std::move(lister))
{
    // Only the roots get nodes up front; everything below them waits until a view or a lookup
    // asks.
    for (int i = 0; i < m_roots.size(); ++i) {
        auto node = std::make_unique<Node>();
        node->item = m_roots[i];
        node->row = i;
        m_nodes.insert(node->item.get(), node.get());
        m_rootNodes.push_back(std::move(node));
    }
}

// Coroutines still waiting in loadChildren share this flag and, once it is false, return without
// touching a member.
FolderTreeModel::~FolderTreeModel()
{
    *m_alive = false;
}

void FolderTreeModel::setSelectedFolder(FileItemPtr folder)
{
    const FileItemPtr old = std::exchange(m_selectedFolder, std::move(folder));
    auto matches
        = [](const FileItemPtr &a, const FileItem &b) { return a && a->Remote == b.Remote && a->Path == b.Path; };
    // Items are compared by Remote and Path, not by address, so the highlight also finds an item
    // object that a reload put in place of the selected one. A null old or new folder matches
    // nothing, which makes passing null a way to clear the selection.
    for (auto it = m_nodes.cbegin(); it != m_nodes.cend(); ++it) {
        const FileItem &item = *it.key();
        if (matches(old, item) || matches(m_selectedFolder, item)) {
            const QModelIndex index = indexOfNode(it.value());
            Q_EMIT dataChanged(index, index, { SelectedFolderRole });
        }
    }
}

namespace
{

// Both the row count announced in replaceChildren and the rows made in buildChildren depend on
// this test; if the two used different tests, views would be told a wrong number of rows.
bool shownBelow(const FileItem &child, const FileItem &node)
{
    return enginePaths::isBelow(child.Path, node.Path);
}

} // namespace

// An item without a Remote is keyed as if its Remote were empty.
QString FolderTreeModel::cacheKey(const FileItem &node)
{
    // A separator no remote name holds: ("ab", "c") and ("a", "bc") are different nodes.
    return node.Remote.value_or(QString()) + QLatin1Char('\n') + node.Path;
}

// The pointer leads into m_cache itself, so it must not be kept across a change to the cache.
const FileItemList *FolderTreeModel::cachedChildren(const FileItem &node) const
{
    const auto it = m_cache.constFind(cacheKey(node));
    return it == m_cache.constEnd() ? nullptr : &it.value();
}

// The node is taken by value, so its item stays alive while the coroutine is suspended, even if a
// reload of the folder above drops its row meanwhile.
QCoro::Task<bool> FolderTreeModel::loadChildren(FileItemPtr node, bool force, bool updateState)
{
    if (!node)
        co_return false;
    const QString key = cacheKey(*node);
    if (m_cache.contains(key) && !force)
        co_return false;
    const QString path = node->Path;
    // Looks the node up anew on each call, because its row may have been removed or rebuilt during
    // the wait. An item without a row is skipped.
    auto notifyNode = [this, &node]() {
        if (Node *n = nodeFor(node.get())) {
            const QModelIndex index = indexOfNode(n);
            Q_EMIT dataChanged(index, index);
        }
    };
    if (updateState) {
        // Marked before the signals go out, so a view reacting to them already reads the node as
        // loading and canFetchMore refuses a second read.
        m_loading.insert(path);
        notifyNode();
        Q_EMIT loadingChanged();
    }
    // A copy held by the coroutine itself, since m_alive is gone once the model is.
    const std::shared_ptr<bool> alive = m_alive;
    QString failure;
    bool stored = false;
    try {
        const FolderListing listing = co_await m_lister(node);
        if (!*alive)
            co_return false;
        if (listing.failure) {
            failure = *listing.failure;
            // Keeps canFetchMore from offering this node to views again until a later read
            // succeeds.
            m_failed.insert(key);
        } else {
            m_failed.remove(key);
            const FileItemList &children = listing.items;
            const auto old = m_cache.constFind(key);
            // Has to run before the insert below, which overwrites the old listing that the
            // comparison needs.
            if (old != m_cache.constEnd())
                dropVanishedSubtrees(old.value(), children, *node);
            // Stored before the rows are replaced, because buildChildren makes them from the cache
            // and not from this list.
            m_cache.insert(key, children);
            if (Node *n = nodeFor(node.get()))
                replaceChildren(n, children);
            stored = true;
        }
    } catch (const std::exception &e) {
        // A lister that throws is reported through childrenLoaded as well, and the previous
        // listing stays in the cache.
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    // Checked again for the case that the lister threw after the model was destroyed.
    if (!*alive)
        co_return false;
    m_loading.remove(path);
    notifyNode();
    Q_EMIT loadingChanged();
    // Sent last, so that a receiver finds the cache, the rows and the loading state already
    // settled.
    Q_EMIT childrenLoaded(node, failure);
    co_return stored;
}

FileItemPtr FolderTreeModel::markReloadRequired(const QString &path)
{
    // Walks the cached listings instead of the nodes, so it builds no rows and reads nothing; the
    // flag is all that changes. All roots are tested before any of their children.
    QQueue<FileItemPtr> queue;
    for (const FileItemPtr &root : std::as_const(m_roots))
        queue.enqueue(root);
    while (!queue.isEmpty()) {
        FileItemPtr item = queue.dequeue();
        if (item->Path == path) {
            item->Dirty = true;
            return item;
        }
        // Only down: a child a listing gave the path of its folder, or of one above,
        // would lead back to where the walk has been.
        if (const FileItemList *children = cachedChildren(*item))
            for (const FileItemPtr &child : *children)
                if (enginePaths::isBelow(child->Path, item->Path))
                    queue.enqueue(child);
    }
    return nullptr;
}

QModelIndex FolderTreeModel::indexOfItem(const FileItemPtr &item) const
{
    if (!item)
        return {};
    if (Node *node = nodeFor(item.get()))
        return indexOfNode(node);
    // Rows are made when first asked for; make the parent's, up the Parent chain.
    if (!item->Parent || !indexOfItem(item->Parent).isValid())
        return {};
    buildChildren(nodeFor(item->Parent.get()));
    // Still invalid when the parent's listing does not hold this very object, for instance an item
    // that a reload has replaced.
    return indexOfNode(nodeFor(item.get()));
}

FileItemPtr FolderTreeModel::itemAt(const QModelIndex &index) const
{
    Node *node = nodeOf(index);
    return node ? node->item : nullptr;
}

FileItemPtr FolderTreeModel::findNode(const FileItemPtr &root, const QString &path) const
{
    // Follows a single branch, as each step picks the child that the path leads through: a/b/c
    // goes by way of a and a/b. Rows are built on the way from cached listings, so an unread
    // folder ends the search with null.
    Node *node = root ? nodeFor(root.get()) : nullptr;
    while (node) {
        if (node->item->Path == path)
            return node->item;
        buildChildren(node);
        Node *next = nullptr;
        for (const auto &child : node->children) {
            // The first test makes each step go strictly deeper, which is what ends the loop; the
            // second picks the branch.
            if (enginePaths::isBelow(child->item->Path, node->item->Path)
                && enginePaths::isAtOrBelow(path, child->item->Path)) {
                next = child.get();
                break;
            }
        }
        node = next;
    }
    return nullptr;
}

FolderTreeModel::Node *FolderTreeModel::nodeOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : nullptr;
}

FolderTreeModel::Node *FolderTreeModel::nodeFor(const FileItem *item) const
{
    return m_nodes.value(item, nullptr);
}

QModelIndex FolderTreeModel::indexOfNode(const Node *node) const
{
    return node ? createIndex(node->row, 0, const_cast<Node *>(node)) : QModelIndex();
}

// Const because index() and rowCount() call it; the rows are a lazily made image of the cache,
// which itself does not change here.
void FolderTreeModel::buildChildren(Node *node) const
{
    if (node->built)
        return;
    // Set even when there is no listing yet. The node then counts as built with no rows, and
    // replaceChildren adds them with proper insert signals once the read is done.
    node->built = true;
    const FileItemList *children = cachedChildren(*node->item);
    if (!children)
        return;
    node->children.reserve(size_t(children->size()));
    for (const FileItemPtr &item : *children) {
        // A child a listing gave the path of its own folder or of one above is no subfolder:
        // as a row it would show that folder's listing again and make the Parent chain a
        // circle.
        if (!shownBelow(*item, *node->item))
            continue;
        auto child = std::make_unique<Node>();
        child->item = item;
        // A listing kept across a reload of the node above still names the item that the
        // reload replaced as its Parent; the chain must lead through the item shown now.
        if (child->item->Parent != node->item)
            child->item->Parent = node->item;
        child->parent = node;
        // The position among the shown rows, not in the listing: if the second of three children
        // is skipped, the third gets row 1.
        child->row = int(node->children.size());
        m_nodes.insert(child->item.get(), child.get());
        node->children.push_back(std::move(child));
    }
}

// Brings the rows of a node in line with a listing that was just stored. The old rows are all
// removed and new ones inserted, even for children present in both; the cached listings of those
// children stay and serve them when they are opened again.
void FolderTreeModel::replaceChildren(Node *node, const FileItemList &children)
{
    const QModelIndex index = indexOfNode(node);
    if (!node->built) {
        // No view has asked for the rows yet; they are made from the cache when it does. The
        // chevron may still have to give way to a blank space.
        if (children.isEmpty()) {
            Q_EMIT layoutAboutToBeChanged({ QPersistentModelIndex(index) });
            Q_EMIT layoutChanged({ QPersistentModelIndex(index) });
        }
        return;
    }
    if (!node->children.empty()) {
        beginRemoveRows(index, 0, int(node->children.size()) - 1);
        // Must come before the clear, which destroys the nodes; m_nodes would otherwise keep
        // dangling pointers.
        for (const auto &child : node->children)
            forgetNodes(child.get());
        node->children.clear();
        endRemoveRows();
    }
    // The number of rows has to be known before they exist: with 5 children, 1 of them skipped,
    // rows 0 to 3 are announced.
    const auto shown = std::count_if(children.cbegin(), children.cend(),
        [node](const FileItemPtr &child) { return shownBelow(*child, *node->item); });
    // There is no row to insert, and a range from 0 to -1 is not allowed, so a layout change makes
    // views look at the node again.
    if (shown == 0) {
        Q_EMIT layoutAboutToBeChanged({ QPersistentModelIndex(index) });
        Q_EMIT layoutChanged({ QPersistentModelIndex(index) });
        return;
    }
    beginInsertRows(index, 0, int(shown) - 1);
    // Cleared so that buildChildren does not return at once.
    node->built = false;
    buildChildren(node);
    endInsertRows();
}

// Forgets the listings of folders that a reload no longer reports, at any depth. If they stayed, a
// folder created later under the same path would show the old content as already listed.
void FolderTreeModel::dropVanishedSubtrees(
    const FileItemList &oldChildren, const FileItemList &newChildren, const FileItem &node)
{
    Q_UNUSED(node);
    QSet<QString> remaining;
    for (const FileItemPtr &child : newChildren)
        remaining.insert(child->Path);
    for (const FileItemPtr &child : oldChildren) {
        if (remaining.contains(child->Path))
            continue;
        const QString gone = cacheKey(*child);
        // The slash limits the match to whole path segments: when a is gone, the entries of a and
        // a/b are erased while that of ab stays.
        const QString below = gone + QLatin1Char('/');
        for (auto it = m_cache.begin(); it != m_cache.end();) {
            if (it.key() == gone || it.key().startsWith(below))
                it = m_cache.erase(it);
            else
                ++it;
        }
    }
}

// Takes a whole subtree out of the lookup table, since the children are destroyed together with
// their node.
void FolderTreeModel::forgetNodes(Node *node)
{
    m_nodes.remove(node->item.get());
    for (const auto &child : node->children)
        forgetNodes(child.get());
}

void FolderTreeModel::rootsRenamed()
{
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0), { Qt::DisplayRole, Qt::ToolTipRole });
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid()) {
        if (row >= int(m_rootNodes.size()))
            return {};
        return createIndex(row, 0, m_rootNodes[size_t(row)].get());
    }
    Node *node = nodeOf(parent);
    // A view may ask for an index before it asks for the row count, so the rows are made here too.
    buildChildren(node);
    if (row >= int(node->children.size()))
        return {};
    return createIndex(row, 0, node->children[size_t(row)].get());
}

QModelIndex FolderTreeModel::parent(const QModelIndex &child) const
{
    Node *node = nodeOf(child);
    // A root's parent pointer is null, which indexOfNode turns into the invalid index that stands
    // for the top level.
    return node ? indexOfNode(node->parent) : QModelIndex();
}

int FolderTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_rootNodes.size());
    Node *node = nodeOf(parent);
    // An unread node counts 0 rows although hasChildren says true; that pair leads a view to
    // canFetchMore when the node is opened.
    buildChildren(node);
    return int(node->children.size());
}

int FolderTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool FolderTreeModel::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return !m_rootNodes.empty();
    const FileItemList *children = cachedChildren(*nodeOf(parent)->item);
    // An unread node may have subfolders: it shows the chevron that reads it.
    return !children || !children->isEmpty();
}

QVariant FolderTreeModel::data(const QModelIndex &index, int role) const
{
    Node *node = nodeOf(index);
    if (!node)
        return {};
    const FileItem &item = *node->item;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return item.DisplayName.value_or(item.Name);
    case Qt::DecorationRole: return treeFolderIcon();
    case ItemRole: return QVariant::fromValue(node->item);
    case LoadingRole: return isLoading(item);
    case ListedRole: return isListed(item);
    case SelectedFolderRole:
        // Compared by value for the same reason as in setSelectedFolder.
        return m_selectedFolder && m_selectedFolder->Remote == item.Remote && m_selectedFolder->Path == item.Path;
    default: return {};
    }
}

Qt::ItemFlags FolderTreeModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool FolderTreeModel::canFetchMore(const QModelIndex &parent) const
{
    // A node whose read failed is read again only when asked for (its leading button), never
    // by a view laying out its rows: that would ask a failing engine over and over.
    Node *node = nodeOf(parent);
    return node && !isListed(*node->item) && !isLoading(*node->item) && !m_failed.contains(cacheKey(*node->item));
}

// Returns at once; the rows appear later, when the started coroutine reaches replaceChildren.
// Without force, a node listed in the meantime is not read again.
void FolderTreeModel::fetchMore(const QModelIndex &parent)
{
    if (Node *node = nodeOf(parent))
        fireAndForget(loadChildren(node->item), "FolderTreeModel::fetchMore");
}
