#pragma once

#include "controller/explorer_panel_view_state.h"
#include "model/file_item.h"
#include "model/remote_item.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

class CompactRemoteCards;
class ExplorerView;
class QScrollArea;
class QStackedWidget;
class QToolButton;

// One tab's content: builds the tab view with the tab's roots and the layout setting, and
// carries the tab view's folder reports to the pane. It lives while its tab exists,
// shown or hidden, so a hidden tab keeps its folder, listing and tree.
class ExplorerTabViewContent : public QWidget
{
    Q_OBJECT
public:
    ExplorerTabViewContent(
        ExplorerPanelViewState *pane, const ExplorerTab &tab, int tabIndex, QWidget *parent = nullptr);

    quint64 key() const { return m_key; }
    ExplorerView *view() const { return m_view; }
    void setTabIndex(int tabIndex);

    void handleSelectedItemChanged(FileItemPtr folder);
    void onCloseTap();

private:
    QPointer<ExplorerPanelViewState> m_pane;
    quint64 m_key;
    ExplorerView *m_view;
};

// The empty pane's "Add your Storage" card: opens the new-remote wizard.
class AddYourStorageCard : public QWidget
{
    Q_OBJECT
public:
    explicit AddYourStorageCard(QWidget *parent = nullptr);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_hovered = false;
};

// One explorer pane: a strip of tabs over local disks and remotes. The main page makes one
// per shown pane; each takes an equal share of the pane area's width.
class ExplorerPanelView : public QWidget
{
    Q_OBJECT
public:
    ExplorerPanelView(bool isFirstPanel, int panelIndex, QWidget *parent = nullptr);
    ~ExplorerPanelView() override;

    bool isFirstPanel() const { return m_isFirstPanel; }
    int panelIndex() const { return m_panelIndex; }
    ExplorerPanelViewState *state() const { return m_state; }
    int selectedTabIndex() const { return m_state->selectedIndex(); }

    // Empties the tab list, opens the Local Disk tab again in the first pane, selects tab 0
    // and stores the pane's tabs. The page calls it when the selected connection changes.
    void resetTabs();
    // Every tab reads its folder again; the tabs, their folders and splits stay.
    void reloadTabs();
    // Selects the tab of `remote` ("/" or a drive root: tab 0), or opens one for it.
    void selectJobTab(const QString &remote);
    // Opens `folder` (a path without a leading "/") in the selected tab when that tab shows
    // `remote` (a remote name or one of its local roots); otherwise nothing.
    void openFolderInSelectedTab(const QString &remote, const QString &folder);
    // A remote card's Open.
    void addTab(const QString &remoteName);

    // The content of the tab at a position; null past the last tab.
    ExplorerTabViewContent *tabContent(int position) const;
    QToolButton *plusButton() const { return m_plusButton; }
    // The headers of the tab bar, in order.
    QList<QWidget *> tabHeaders() const;
    // Shown while the pane has no tabs: the remote cards, or "Add your Storage" without remotes.
    QWidget *emptyPane() const { return m_emptyPane; }
    AddYourStorageCard *addYourStorageCard() const;
    CompactRemoteCards *remoteCards() const;
    // The "+" menu's remote names with the wizard entry last, as shown at the last opening.
    QStringList lastMenuEntries() const { return m_lastMenuEntries; }
    // What choosing a "+" menu item does with its value.
    void handleMenuSelection(const QString &value);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void rebuildTabBar();
    void syncContents();
    void rebuildEmptyPane();
    void onPlusPressed();
    void openNewRemoteWizard();

    bool m_isFirstPanel;
    int m_panelIndex;
    ExplorerPanelViewState *m_state;
    QScrollArea *m_barScroll = nullptr;
    QWidget *m_bar = nullptr;
    QList<QWidget *> m_headers;
    QToolButton *m_plusButton = nullptr;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_emptyPane = nullptr;
    AddYourStorageCard *m_addYourStorage = nullptr;
    CompactRemoteCards *m_remoteCards = nullptr;
    QHash<quint64, ExplorerTabViewContent *> m_contents;
    QStringList m_lastMenuEntries;
};

// The shown pane of each index (0 to 2), or null while none of that index is shown.
QPointer<ExplorerPanelView> explorerPanel(int panelIndex);
