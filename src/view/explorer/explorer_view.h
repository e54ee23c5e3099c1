#pragma once

#include "controller/explorer_view_state.h"
#include "model/file_item.h"
#include "model/remote_item.h"
#include "model/settings_state.h"
#include "view/explorer/explorer_split_area.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>

class ExplorerListView;
class ExplorerTreeView;
class QPushButton;
class QToolButton;

// The workspace of one explorer tab: toolbar (Sync, Mount, close), the path row of the
// current folder and the split area of folder tree and file table. It owns the tab's
// current folder and reloads the table and marks the tree when a job finishes in the
// folders it shows.
class ExplorerView : public QWidget
{
    Q_OBJECT
public:
    using FolderCallback = std::function<void(FileItemPtr)>;

    ExplorerView(ExplorerViewLayout layout, QList<RemoteItem> roots, int panelIndex, int tabIndex,
        FolderCallback onFolderChanged, std::function<void()> onClose, QWidget *parent = nullptr);
    ~ExplorerView() override;

    ExplorerViewState *state() const { return m_state; }
    ExplorerViewLayout explorerViewLayout() const { return m_split->layoutKind(); }
    ExplorerSplitArea *splitArea() const { return m_split; }
    ExplorerListView *listView() const { return m_table; }
    ExplorerTreeView *treeView() const { return m_tree; }
    QPushButton *syncButton() const { return m_syncButton; }
    QPushButton *mountButton() const { return m_mountButton; }
    QToolButton *closeButton() const { return m_closeButton; }
    QString pathRowText() const;

    int tabIndex() const { return m_tabIndex; }
    // The tab moved in its pane.
    void setTabIndex(int tabIndex);

    // Reads the current folder again, in the table and on the tree's way to it (after the
    // engine came back, whatever failed to load meanwhile loads now).
    void reload();

    // The two ways the current folder changes.
    void onFolderSelectedByListView(FileItemPtr folder);
    void onFolderSelectedByTreeView(FileItemPtr folder);

private:
    QWidget *buildToolbar();
    QWidget *buildPathRow();
    void updatePathRow();
    void logButtonPress() const;
    void onSettingsChanged();
    void requestReload();

    ExplorerViewState *m_state;
    int m_tabIndex;
    FolderCallback m_onFolderChanged;
    std::function<void()> m_onClose;
    ExplorerViewLayout m_layout;
    ExplorerTreeView *m_tree = nullptr;
    ExplorerListView *m_table = nullptr;
    ExplorerSplitArea *m_split = nullptr;
    QPushButton *m_syncButton = nullptr;
    QPushButton *m_mountButton = nullptr;
    QToolButton *m_closeButton = nullptr;
    QLabel *m_pathRemote = nullptr;
    QLabel *m_pathFolder = nullptr;
};
