#pragma once

#include "model/file_item.h"
#include "model/remote_item.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

// One tab of an explorer pane: one remote, or every local root of the engine host.
struct ExplorerTab {
    quint64 key = 0; // unique in the process; keeps a tab's view attached to it across moves
    QString tabLabel;
    QList<RemoteItem> roots; // never empty
    FileItemPtr selectedFolder; // unset until the tab view first reports its folder

    // The Local Disk tab is told by its first root, never by its label: a remote may be
    // named like the translated label.
    bool isLocal() const { return !roots.isEmpty() && roots.first().isLocal; }
    QString remoteType() const { return roots.isEmpty() ? QString() : roots.first().type; }
    QString provider() const { return roots.isEmpty() ? QString() : roots.first().provider.value_or(QString()); }
};

// One stored tab: "<label>/<type>/<provider>".
struct StoredTab {
    QString remoteName;
    QString remoteType;
    QString provider;

    QString toText() const;
    // Missing pieces are empty.
    static StoredTab parse(const QString &text);
    friend bool operator==(const StoredTab &, const StoredTab &) = default;
};

// The preference key of a pane's stored tabs: "tabs_0", "tabs_1", "tabs_2".
QString storedTabsKey(int panelIndex);

// Width of each tab header: 150, or the pane width less the "+" button shared out when
// 150 each would not fit.
int explorerTabHeaderWidth(int tabCount, int paneWidth);
// Columns of the remote cards of an empty pane: 2 below 500, 3 below 700, else 4.
int explorerCardColumns(int paneWidth);

// The tabs of one explorer pane and which one is in front. All operations run on the
// user-interface thread; tabsChanged() follows every change of the list or the selection.
class ExplorerPanelViewState : public QObject
{
    Q_OBJECT
public:
    ExplorerPanelViewState(bool isFirstPanel, int panelIndex, QObject *parent = nullptr);
    ~ExplorerPanelViewState() override;

    bool isFirstPanel() const { return m_isFirstPanel; }
    int panelIndex() const { return m_panelIndex; }
    const QList<ExplorerTab> &tabs() const { return m_tabs; }
    // A valid position while tabs exist; 0 without tabs.
    int selectedIndex() const { return m_selectedIndex; }
    // The tab's position, -1 when it is gone.
    int indexOfKey(quint64 key) const;

    // The first pane builds its Local Disk tab, then restores its stored tabs and brings
    // position 0 to the front; the other panes restore their stored tabs.
    void start();

    void addTab(const QString &remoteName, const QString &provider = QString(), const QString &remoteType = QString(),
        bool save = true);
    void addTabWithRootItems(QList<RemoteItem> roots, const QString &tabLabel = QString());
    void removeTabByKey(quint64 key);
    void removeTabByIndex(int position);
    void selectTab(int position);
    void selectJobTab(const QString &name);
    void resetTabs();
    void saveTabs() const;
    void loadTabs();
    void readStoredTabs();
    // Completes once the tab is added, or at once when none is built (no drive, an
    // unsupported OS, or a newer build started meanwhile).
    QCoro::Task<> addLocalDiskTab();
    // The tab's folder: kept with the tab and published as the pane location.
    void handleSelectedItemChanged(quint64 key, FileItemPtr folder);
    // The Local Disk tab takes the label of the current language.
    void setLocalDiskLabel(const QString &label);

Q_SIGNALS:
    void tabsChanged();

private:
    QCoro::Task<> startFirstPanel();
    QCoro::Task<std::optional<QList<RemoteItem>>> windowsRoots();
    void publishSelectedLocation();

    bool m_isFirstPanel;
    int m_panelIndex;
    // The first pane reads its stored tabs only after the engine listed its drives; storing
    // before that would overwrite them with the few tabs open so far.
    bool m_storedTabsPending = false;
    mutable bool m_saveWhenLoaded = false;
    QList<ExplorerTab> m_tabs;
    int m_selectedIndex = 0;
    // A Local Disk build whose number is no longer the newest is dropped when its drive
    // list arrives, so that a reset during a build leaves one Local Disk tab.
    quint64 m_localDiskGeneration = 0;
};

// The live state of the pane of each index (0 to 2), or null.
QPointer<ExplorerPanelViewState> explorerPanelState(int panelIndex);
