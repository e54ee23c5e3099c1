#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

// One explorer pane: a strip of tabs over local disks and remotes. The main page makes one
// per shown pane; each takes an equal share of the pane area's width.
class ExplorerPanelView : public QWidget {
    Q_OBJECT
public:
    ExplorerPanelView(bool isFirstPanel, int panelIndex, QWidget *parent = nullptr);
    ~ExplorerPanelView() override;

    bool isFirstPanel() const { return m_isFirstPanel; }
    int panelIndex() const { return m_panelIndex; }

    // Empties the tab list, opens the Local Disk tab again in the first pane, selects tab 0
    // and stores the pane's tabs. The page calls it when the selected connection changes.
    void resetTabs();
    // Selects the tab of `remote` ("/" or a drive root: tab 0), or opens one for it.
    void selectJobTab(const QString &remote);

private:
    bool m_isFirstPanel;
    int m_panelIndex;
};

// The shown pane of each index (0 to 2), or null while none of that index is shown.
QPointer<ExplorerPanelView> explorerPanel(int panelIndex);
