/*
 * Holds one storage's folder tree for the pickers, together with the expanded folders and the
 * chosen one. Expander taps and path walks both read folders through loadChildren, which leaves
 * the listing and its caching to the tree model. A change of storage builds a new model and raises
 * m_generation, so a walk that resumes later can tell that its tree is gone. Signals go out once
 * the new state is in place.
 */
#include "controller/folder_picker_state.h"

#include "controller/api_listing.h"
#include "util/app_log.h"
#include "util/fire_and_forget.h"

#include <QCoroSignal>

namespace
{

// The pickers show a folder that cannot be listed as an empty one: it is listed (and
// never asked again), with nothing in it.
QCoro::Task<FolderListing> listedEvenOnFailure(FolderPickerState::Lister lister, FileItemPtr folder)
{
    FileItemList items = co_await lister(std::move(folder));
    co_return FolderListing { std::move(items), std::nullopt };
}

FolderTreeModel::Lister treeLister(FolderPickerState::Lister lister)
{
    return [lister = std::move(lister)](FileItemPtr folder) { return listedEvenOnFailure(lister, std::move(folder)); };
}

} // namespace

FileItemPtr folderPickerRoot(const QString &remote)
{
    return FileItem::create(QString(), true, QString(), QString(), QStringLiteral("/"), QString(), -1, remote);
}

FolderPickerState::FolderPickerState(QString remoteName, Logging logging, QObject *parent)
    : QObject(parent)
    , m_remoteName(std::move(remoteName))
    , m_logging(logging)
    , m_lister([](FileItemPtr folder) { return API::fetchChildFileItems(std::move(folder), true); })
{
    makeTree(m_remoteName);
}

FolderPickerState::~FolderPickerState()
{
    // The model is created without a parent, so it is deleted here; one already gone reads as
    // null, which delete ignores.
    delete m_model;
}

void FolderPickerState::setLister(Lister lister)
{
    m_lister = std::move(lister);
    if (m_model)
        m_model->setLister(treeLister(m_lister));
}

void FolderPickerState::makeTree(const QString &remote)
{
    ++m_generation;
    m_selectedRemote = remote;
    m_root = folderPickerRoot(remote);
    m_selectedFolder = m_root;
    // The set holds raw pointers into the old tree. Left in, one could match a new item that gets
    // the same address and show it expanded.
    m_expanded.clear();
    // The old tree goes once the event loop is back: a view may still be drawing it. Its
    // listings still under way find it gone and are dropped.
    if (m_model)
        m_model->deleteLater();
    m_model = new FolderTreeModel({ m_root }, treeLister(m_lister));
    m_model->setSelectedFolder(m_selectedFolder);
}

QCoro::Task<> FolderPickerState::loadChildren(FileItemPtr folder)
{
    appLogDebug(QStringLiteral("loadChildren widget.remoteName = ") + m_remoteName);
    if (m_logging.folderPathLine)
        appLogDebug(QStringLiteral("loadChildren data.Path = ") + folder->Path);
    QPointer<FolderPickerState> self(this);
    QPointer<FolderTreeModel> model = m_model;
    // Returns with the expansion unchanged; toggling a listed folder is pressExpander's work.
    if (!model || model->isListed(*folder))
        co_return;
    if (model->isLoading(*folder)) {
        // Read already (by the expander or a walk): wait for that listing, never start a
        // second one.
        // (A bounded wait, so a tree replaced meanwhile never leaves this waiting.)
        while (model && !model->isListed(*folder) && model->isLoading(*folder))
            co_await qCoro(model.data(), &FolderTreeModel::childrenLoaded, std::chrono::milliseconds(200));
        co_return;
    }
    co_await model->loadChildren(folder);
    // The picker or its tree may have gone during the wait. self is tested before m_model is read,
    // and a folder of a replaced tree must not enter m_expanded.
    if (self && model && model == m_model)
        setExpanded(folder, true);
}

void FolderPickerState::pressExpander(const FileItemPtr &folder)
{
    if (!m_model || !folder || m_model->isLoading(*folder))
        return;
    // Null means not listed yet; an empty list means listed without subfolders, which leaves
    // nothing to toggle.
    const FileItemList *children = m_model->cachedChildren(*folder);
    if (!children) {
        fireAndForget(loadChildren(folder), QStringLiteral("FolderPickerState::loadChildren"));
        return;
    }
    if (!children->isEmpty())
        setExpanded(folder, !isExpanded(folder));
}

QCoro::Task<> FolderPickerState::walkPath(QString path)
{
    if (m_logging.walkLine)
        appLogDebug(QStringLiteral("loadPath : path = ") + path);
    QPointer<FolderPickerState> self(this);
    const quint64 generation = m_generation;
    // "/a/b" gives "", "a" and "b": the first is skipped, the root is read to find a, a is read to
    // find b, and b is chosen without being read itself. An empty path gives one skipped segment
    // and chooses the root.
    const QStringList segments = path.split(QLatin1Char('/'));
    FileItemPtr current = m_root;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QString &segment = segments[i];
        if (i == 0 && segment.isEmpty())
            continue;
        co_await loadChildren(current);
        // self comes first because m_generation belongs to the picker.
        if (!self || generation != m_generation)
            co_return;
        const FileItemList *children = m_model->cachedChildren(*current);
        if (!children) {
            appLogDebug(QStringLiteral("children is null"));
            co_return;
        }
        FileItemPtr next;
        for (const FileItemPtr &child : *children) {
            if (child->Name == segment) {
                next = child;
                break;
            }
        }
        if (!next) {
            appLogDebug(QStringLiteral("item not found: ") + segment);
            appLogDebug(QStringLiteral("currentItem is kErrorFileItem"));
            co_return;
        }
        current = next;
    }
    selectFolder(current);
}

void FolderPickerState::selectFolder(const FileItemPtr &folder)
{
    if (!folder)
        return;
    appLogDebug(QStringLiteral("Selected folder: ") + folder->Name);
    appLogDebug(QStringLiteral("Selected folder path: ") + folder->Path);
    m_selectedFolder = folder;
    if (m_model)
        m_model->setSelectedFolder(folder);
    Q_EMIT selectionChanged();
}

void FolderPickerState::selectRemote(const QString &name)
{
    makeTree(name);
    Q_EMIT treeReplaced();
    Q_EMIT selectionChanged();
    // "/" splits into two empty segments. The second is not skipped, so the root gets listed; with
    // no child of an empty name the walk then ends and leaves the choice alone.
    fireAndForget(walkPath(QStringLiteral("/")), QStringLiteral("FolderPickerState::walkPath"));
}

void FolderPickerState::setExpanded(const FileItemPtr &folder, bool expanded)
{
    if (expanded == m_expanded.contains(folder.get()))
        return;
    if (expanded)
        m_expanded.insert(folder.get());
    else
        m_expanded.remove(folder.get());
    Q_EMIT expandedChanged(folder, expanded);
}

int FolderPickerState::selectedRowCount() const
{
    return count(m_root, m_selectedFolder);
}

// Adds up the rows from node's first child down to target, or node's whole shown subtree when
// target is not in it. With a collapsed, b expanded over b/x and b/y, and b/y as target: a adds 1,
// b adds 2 and the count inside b returns 2, which makes 5.
int FolderPickerState::count(const FileItemPtr &node, const FileItemPtr &target) const
{
    if (!target || target->Path.isEmpty() || target->Path == QLatin1String("/"))
        return 0;
    const FileItemList *children = m_model ? m_model->cachedChildren(*node) : nullptr;
    if (!isExpanded(node) || !children)
        return 0;
    int c = 0;
    for (const FileItemPtr &child : *children) {
        if (child->Path == target->Path)
            return c + 1;
        // Only down: a child a listing gave the path of its own folder or of one above
        // would lead the count round for ever.
        const bool below = child->Path.size() > node->Path.size();
        // The slash keeps a folder "a" from passing for a parent of "ab/c".
        if (below && target->Path.startsWith(child->Path + QLatin1Char('/')))
            return c + 2 + count(child, target);
        c += below && isExpanded(child) ? count(child, target) + 2 : 1;
    }
    return c;
}
