/*
 * Shows a tab's folders in a tree and keeps it in step with navigation made elsewhere. Clicks only
 * report a folder through the callback; the highlight moves when the owner answers with
 * setSelectedFolder(). Reading is done by coroutines that ask the model for children and then open
 * nodes, and several of them start from zero-delay timers so the current call finishes first.
 * Because the view can be destroyed while a read is pending, each coroutine copies the shared
 * m_alive flag and checks it after an await before touching members. Nodes marked Dirty are read
 * again when a scan finds them among the shown ones.
 */
#include "view/explorer/explorer_tree_view.h"

#include "controller/api_listing.h"
#include "model/drop_rule.h"
#include "model/folder_tree_model.h"
#include "util/app_log.h"
#include "util/engine_paths.h"
#include "util/fire_and_forget.h"
#include "view/explorer/explorer_drag.h"
#include "view/explorer/folder_tree_view.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEasingCurve>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <QCoroTimer>

namespace
{

constexpr auto kScrollDelay = std::chrono::milliseconds(500);
constexpr int kScrollDuration = 500;
constexpr auto kTreeFailureShown = std::chrono::seconds(5);

} // namespace

ExplorerTreeView::ExplorerTreeView(FileItemList rootFolders, FileItemPtr selectedFolder, int paneIndex,
    std::function<void(FileItemPtr)> onFolderSelected, QWidget *parent)
    : QWidget(parent)
    , ExplorerCommandTarget(this)
    , m_paneIndex(paneIndex)
    , m_onFolderSelected(std::move(onFolderSelected))
    , m_model(new FolderTreeModel(
          std::move(rootFolders), [](FileItemPtr folder) { return API::fetchFolderListing(std::move(folder), true); },
          this))
    , m_tree(new FolderTreeView(this))
    , m_failure(new QLabel(this))
{
    m_tree->setModel(m_model);
    m_model->setSelectedFolder(selectedFolder);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1); // room for the border
    layout->addWidget(m_tree);

    // The banner is outside the layout, so showFailure() sets its size and place itself.
    m_failure->hide();
    m_failure->setWordWrap(true);
    m_failure->setContentsMargins(12, 8, 12, 8);
    m_failure->setStyleSheet(QStringLiteral("background-color: #D32F2F; color: white; border-radius: 4px;"));

    connect(m_tree, &FolderTreeView::nodeClicked, this, [this](const QModelIndex &index) {
        if (const FileItemPtr node = m_model->itemAt(index); node && m_onFolderSelected)
            m_onFolderSelected(node);
    });
    connect(m_tree, &FolderTreeView::nodeActivated, this, [this](const QModelIndex &index) {
        if (const FileItemPtr node = m_model->itemAt(index); node && m_onFolderSelected)
            m_onFolderSelected(node);
    });
    connect(m_tree, &FolderTreeView::parentRequested, this, &ExplorerTreeView::selectParentFolder);
    connect(m_tree, &FolderTreeView::leadingPressed, this, [this](const QModelIndex &index) {
        const FileItemPtr node = m_model->itemAt(index);
        // While the node is being read the press is ignored, so a second read is not started from
        // here. A node not listed yet is read and then opened, and a listed one is toggled if it
        // has children.
        if (!node || m_model->isLoading(*node))
            return;
        if (!m_model->isListed(*node)) {
            fireAndForget(loadTreeChildren(node), QStringLiteral("ExplorerTreeView.loadTreeChildren"));
            return;
        }
        if (m_model->hasChildren(index))
            m_tree->setExpanded(index, !m_tree->isExpanded(index));
    });
    setAcceptDrops(true);
    connect(m_tree, &FolderTreeView::dragStartRequested, this, &ExplorerTreeView::startDrag);
    connect(m_tree, &FolderTreeView::nodeSecondaryPressed, this, [this](const QModelIndex &index, QPoint pos) {
        if (const FileItemPtr node = m_model->itemAt(index))
            Q_EMIT contextMenuRequested(pos, node);
    });
    // Opening a node can bring Dirty children into view. The scan waits for the event loop, so the
    // tree has finished expanding before its rows are walked.
    connect(
        m_tree, &QTreeView::expanded, this, [this] { QTimer::singleShot(0, this, [this] { reloadDirtyNodes(); }); });
    connect(m_model, &FolderTreeModel::childrenLoaded, this, [this](const FileItemPtr &, const QString &failure) {
        if (!failure.isEmpty())
            showFailure(QStringLiteral("Failed to load data: ") + failure);
    });

    // After the current task, as the tab is being built.
    QTimer::singleShot(0, this, [this] {
        fireAndForget(expandToFolder(m_model->selectedFolder()), QStringLiteral("ExplorerTreeView.expandToFolder"));
    });
}

ExplorerTreeView::~ExplorerTreeView()
{
    *m_alive = false;
}

void ExplorerTreeView::setSelectedFolder(FileItemPtr folder)
{
    m_model->setSelectedFolder(std::move(folder));
}

FileItemPtr ExplorerTreeView::selectedFolder() const
{
    return m_model->selectedFolder();
}

void ExplorerTreeView::folderSelected(FileItemPtr folder)
{
    // With this as the timer's context, the call is dropped if the view is destroyed first.
    QTimer::singleShot(0, this,
        [this, folder] { fireAndForget(expandToFolder(folder), QStringLiteral("ExplorerTreeView.expandToFolder")); });
}

void ExplorerTreeView::reloadRequired(const QString &path)
{
    // A scan is needed only when a node was marked; one that is not shown yet waits for the
    // expanded signal.
    if (m_model->markReloadRequired(path))
        QTimer::singleShot(0, this, [this] { reloadDirtyNodes(); });
}

QCoro::Task<> ExplorerTreeView::loadTreeChildren(FileItemPtr node, bool expand, bool force, bool updateState)
{
    // A copy made before the await: afterwards the view may be gone and m_alive with it, while
    // this shared flag can still be read.
    const std::shared_ptr<bool> alive = m_alive;
    const bool read = co_await m_model->loadChildren(node, force, updateState);
    if (!*alive || !read || !expand)
        co_return;
    // The index is looked up after the read, since rows may have changed while it was pending.
    const QModelIndex index = m_model->indexOfItem(node);
    if (index.isValid())
        m_tree->expand(index);
}

QCoro::Task<> ExplorerTreeView::expandToFolder(FileItemPtr folder)
{
    if (!folder)
        co_return;
    const std::shared_ptr<bool> alive = m_alive;
    const FileItemList &roots = m_model->rootFolders();
    if (roots.isEmpty())
        co_return;
    FileItemPtr node = roots.first();
    for (const FileItemPtr &root : roots) {
        // Remote and path must both match, as two storages can hold the same path. With no match
        // the walk starts at the first root.
        if (root->Remote == folder->Remote && enginePaths::isAtOrBelow(folder->Path, root->Path)) {
            node = root;
            break;
        }
    }
    // Down the folders above the target: each is read when it never was, and opened.
    while (node && node->Path != folder->Path) {
        // For a target of a/b/c under a root a, the loop reads and opens a, then a/b, and ends
        // when node is a/b/c, which is itself not read.
        co_await loadTreeChildren(node, true, false, false);
        if (!*alive)
            co_return;
        const QModelIndex index = m_model->indexOfItem(node);
        // A folder on the way that could not be read stays closed; the way ends there.
        if (!index.isValid() || !m_model->isListed(*node))
            break;
        m_tree->expand(index);
        FileItemPtr next;
        if (const FileItemList *children = m_model->cachedChildren(*node)) {
            // Each step goes down, so the way ends whatever paths the listings hold.
            for (const FileItemPtr &child : *children) {
                if (enginePaths::isBelow(child->Path, node->Path)
                    && enginePaths::isAtOrBelow(folder->Path, child->Path)) {
                    next = child;
                    break;
                }
            }
        }
        // No listed child leads towards the target, so the walk stops at the deepest folder
        // reached, and that one is scrolled to.
        if (!next)
            break;
        node = next;
    }
    if (node)
        scrollToFolderLater(node);
}

void ExplorerTreeView::scrollToFolderLater(FileItemPtr node)
{
    QTimer::singleShot(kScrollDelay, this, [this, node] {
        // The node may have left the tree during the delay; then there is nothing to scroll to.
        const QModelIndex index = m_model->indexOfItem(node);
        if (!index.isValid())
            return;
        QScrollBar *bar = m_tree->verticalScrollBar();
        // The rect's top is relative to the viewport, so adding the bar's value gives an absolute
        // position: a bar at 200 and a top of 150 aim at 350. A row above the visible part has a
        // negative top and scrolls back. The clamp keeps the target within the bar's range.
        const int target = std::clamp(bar->value() + m_tree->visualRect(index).top(), bar->minimum(), bar->maximum());
        // One animation is made on first use and reused. It is stopped before new ends are set, so
        // a second request starts from where the bar stands.
        if (!m_scroll) {
            m_scroll = new QVariantAnimation(this);
            m_scroll->setDuration(kScrollDuration);
            // The usual "ease" curve: cubic-bezier(0.25, 0.1, 0.25, 1).
            QEasingCurve ease(QEasingCurve::BezierSpline);
            ease.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1.0, 1.0));
            m_scroll->setEasingCurve(ease);
            connect(m_scroll, &QVariantAnimation::valueChanged, this,
                [this](const QVariant &value) { m_tree->verticalScrollBar()->setValue(value.toInt()); });
        }
        m_scroll->stop();
        m_scroll->setStartValue(bar->value());
        m_scroll->setEndValue(target);
        m_scroll->start();
    });
}

void ExplorerTreeView::reloadDirtyNodes()
{
    // The shown nodes: the roots and the children of open nodes.
    QList<QModelIndex> pending;
    for (int i = 0; i < m_model->rowCount(); ++i)
        pending.append(m_model->index(i, 0));
    while (!pending.isEmpty()) {
        const QModelIndex index = pending.takeFirst();
        const FileItemPtr node = m_model->itemAt(index);
        // Dirty is optional; unset counts as not dirty.
        if (node && node->Dirty.value_or(false))
            fireAndForget(reloadDirtyNode(node), QStringLiteral("ExplorerTreeView.reloadDirtyNode"));
        // Children of a closed node are passed over and keep their Dirty flag; opening the node
        // emits expanded, which starts this scan again.
        if (m_tree->isExpanded(index))
            for (int i = 0; i < m_model->rowCount(index); ++i)
                pending.append(m_model->index(i, 0, index));
    }
}

QCoro::Task<> ExplorerTreeView::reloadDirtyNode(FileItemPtr node)
{
    // Cleared before the read, not after it: another scan during the read then starts no second
    // one, and a mark set meanwhile is kept for the next scan.
    node->Dirty = false;
    const std::shared_ptr<bool> alive = m_alive;
    co_await m_model->loadChildren(node, true, false);
    if (!*alive)
        co_return;
    // The tab's selection moves up to the node only when the folder on the way to it is
    // gone: a job that ended in the node leaves the folder the user entered alone.
    const FileItemPtr selected = m_model->selectedFolder();
    // Nothing moves when no folder is selected, the node itself is selected or the selection lies
    // outside the node.
    if (!selected || selected->Path == node->Path || !enginePaths::isAtOrBelow(selected->Path, node->Path)
        || !m_onFolderSelected)
        co_return;
    const FileItemList *children = m_model->cachedChildren(*node);
    // With node a and selection a/b/c, a listing that still holds a/b keeps the selection; without
    // a/b the tab goes to a. A node with no cached listing counts as having lost the way.
    const bool wayThere = children && std::any_of(children->cbegin(), children->cend(), [&](const FileItemPtr &child) {
        return enginePaths::isBelow(child->Path, node->Path) && enginePaths::isAtOrBelow(selected->Path, child->Path);
    });
    if (!wayThere)
        m_onFolderSelected(node);
}

void ExplorerTreeView::selectParentFolder()
{
    const FileItemPtr selected = m_model->selectedFolder();
    if (!selected || !m_onFolderSelected)
        return;
    // The root of the selected folder's storage has no parent here.
    const bool isRoot = std::any_of(m_model->rootFolders().cbegin(), m_model->rootFolders().cend(),
        [&](const FileItemPtr &root) { return root->Remote == selected->Remote && root->Path == selected->Path; });
    if (isRoot)
        return;
    const QString parentPath = enginePaths::getParentPath(selected->Path);
    FileItemPtr parent;
    for (const FileItemPtr &root : m_model->rootFolders()) {
        if (root->Remote == selected->Remote && enginePaths::isAtOrBelow(parentPath, root->Path)) {
            parent = m_model->findNode(root, parentPath);
            break;
        }
    }
    // The parent may have no node in the tree. An item is then built from its path and the
    // selected folder's Remote, named by the text after the last slash: a/b gives b, and a path
    // without a slash is used whole.
    if (!parent) {
        const qsizetype slash = parentPath.lastIndexOf(QLatin1Char('/'));
        parent = FileItem::create(QString(), true, QString(), QString(),
            slash < 0 ? parentPath : parentPath.mid(slash + 1), parentPath, -1, selected->Remote);
    }
    m_onFolderSelected(parent);
}

bool ExplorerTreeView::isExpanded(const FileItemPtr &node) const
{
    const QModelIndex index = m_model->indexOfItem(node);
    return index.isValid() && m_tree->isExpanded(index);
}

void ExplorerTreeView::setExpanded(const FileItemPtr &node, bool expanded)
{
    const QModelIndex index = m_model->indexOfItem(node);
    if (index.isValid())
        m_tree->setExpanded(index, expanded);
}

FileItemList ExplorerTreeView::itemsToCopy() const
{
    if (const FileItemPtr selected = m_model->selectedFolder())
        return { selected };
    return {};
}

FileItemPtr ExplorerTreeView::pasteTarget() const
{
    return m_model->selectedFolder();
}

void ExplorerTreeView::enterEvent(QEnterEvent *event)
{
    pointerEntered();
    QWidget::enterEvent(event);
}

void ExplorerTreeView::leaveEvent(QEvent *event)
{
    pointerLeft();
    QWidget::leaveEvent(event);
}

void ExplorerTreeView::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    paintBorder(painter);
}

void ExplorerTreeView::showFailure(const QString &text)
{
    appLogDebug(text);
    Q_EMIT loadFailed(text);
    m_failure->setText(text);
    // Width comes first, as the wrapped text's height depends on it, and the bottom position needs
    // that height. A view 400 wide gives a banner of 380, and below 120 it stays at 100.
    m_failure->setFixedWidth(std::max(100, width() - 20));
    m_failure->adjustSize();
    m_failure->move(10, height() - m_failure->height() - 10);
    m_failure->show();
    m_failure->raise();
    QTimer::singleShot(kTreeFailureShown, m_failure, &QWidget::hide);
}

FileItemPtr ExplorerTreeView::nodeAt(QPoint pos) const
{
    const QPoint inViewport = m_tree->viewport()->mapFrom(this, pos);
    if (!m_tree->viewport()->rect().contains(inViewport))
        return nullptr;
    const QModelIndex index = m_tree->indexAt(inViewport);
    // A hit from indexAt() does not settle it: the point must also lie in the rect the tree
    // reports for the node, or no node is given.
    if (!index.isValid() || !m_tree->visualRect(index).contains(inViewport))
        return nullptr;
    return m_model->itemAt(index);
}

FileItemPtr ExplorerTreeView::dropTargetAt(const FileItemList &payload, QPoint pos) const
{
    const FileItemPtr node = nodeAt(pos);
    return node && dropRule::checkDropAcceptance(payload, *node) ? node : nullptr;
}

void ExplorerTreeView::startDrag(const QModelIndex &index, QPoint pressPos)
{
    const FileItemPtr node = m_model->itemAt(index);
    if (!node)
        return;
    // The drag takes the pointer; the view it ends over is entered again.
    pointerLeft();
    explorerDrag::Start drag;
    drag.payload = { node };
    drag.grabbed = node;
    drag.initialTarget = node;
    // Both positions are in viewport coordinates: a press at (50, 47) on a node whose rect starts
    // at (30, 40) gives a grab offset of (20, 7).
    drag.grabOffset = pressPos - m_tree->visualRect(index).topLeft();
    drag.grabbedAt = m_tree->viewport()->mapToGlobal(pressPos);
    explorerDrag::start(this, drag);
}

void ExplorerTreeView::dragEnterEvent(QDragEnterEvent *event)
{
    if (!explorerDrag::isExplorerDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    // Entered always, so that every move over the tree is weighed again.
    weighExplorerDrag(event);
    event->accept();
}

void ExplorerTreeView::dragMoveEvent(QDragMoveEvent *event)
{
    if (!explorerDrag::isExplorerDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    weighExplorerDrag(event);
}

void ExplorerTreeView::dragLeaveEvent(QDragLeaveEvent *event)
{
    explorerDragLeft();
    QWidget::dragLeaveEvent(event);
}

void ExplorerTreeView::dropEvent(QDropEvent *event)
{
    dropExplorerDrag(event, [this](ExplorerDrop drop) { Q_EMIT dropRequested(drop); });
}
