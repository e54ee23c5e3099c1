#pragma once

#include "model/remote_item.h"
#include "view/remote/remote_card_measures.h"

#include <QFrame>

#include <QCoroTask>

#include <functional>

class OutlinedButton;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class RemoteUsageView;

// The card of one remote: its icon, name and type, its storage usage, and the buttons Edit,
// Delete and Open; the compact card of an empty explorer pane shows the usage figures and
// Open only. Sized by the width its parent gives it. It asks the engine for the remote's usage
// each time it is shown (not when it is resized), and drops an answer that comes after it
// was closed or asked again.
class RemotePanel : public QFrame
{
    Q_OBJECT
public:
    using ChangeCallback = std::function<void()>;

    // `changed` runs after the remote was edited or deleted through this card; Open adds a tab
    // to the explorer pane `panelIndex`.
    RemotePanel(RemoteItem remote, ChangeCallback changed, bool compact, int panelIndex, QWidget *parent = nullptr);

    const RemoteItem &remote() const { return m_remote; }
    bool isCompact() const { return m_compact; }
    int panelIndex() const { return m_panelIndex; }
    RemoteCardMeasures measures() const { return m_measures; }

    QLabel *iconLabel() const { return m_icon; }
    QLabel *nameLabel() const { return m_name; }
    QLabel *typeLabel() const { return m_type; }
    RemoteUsageView *usageView() const { return m_usage; }
    QPushButton *editButton() const;
    QPushButton *deleteButton() const;
    QPushButton *openButton() const;
    // The text the name's tooltip shows after the pointer rested on the name for 1 s.
    QString nameToolTip() const { return m_remote.remoteName; }

    // Asks for the usage again, dropping the answer still awaited. A remote whose request
    // failed is asked again only with `again` (the user's Measure again, or an edit).
    void refreshUsage(bool again = false);
    // The card's buttons.
    void open();
    void edit();
    QCoro::Task<> deleteWithConfirmation();
    // The red confirmation; true for Delete.
    QCoro::Task<bool> showDeleteConfirmation();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyMeasures();
    void fitButtonRow();
    void applyTheme();
    QCoro::Task<> requestUsage(bool again);

    RemoteItem m_remote;
    ChangeCallback m_changed;
    bool m_compact;
    int m_panelIndex;
    RemoteCardMeasures m_measures;
    int m_measuredWidth = -1;
    bool m_measuresApplied = false;
    quint64 m_usageTicket = 0;

    QLabel *m_icon;
    QLabel *m_name;
    QLabel *m_type;
    RemoteUsageView *m_usage;
    OutlinedButton *m_edit = nullptr;
    OutlinedButton *m_delete = nullptr;
    OutlinedButton *m_open;
    QHBoxLayout *m_buttonRow = nullptr;
    QSpacerItem *m_buttonGap = nullptr; // before Open, on the normal card
};
