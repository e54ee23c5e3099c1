#pragma once

#include "controller/explorer_view_state.h"
#include "model/settings_state.h"

#include <QPointer>
#include <QWidget>

class ExplorerSplitHandle;

// The tree beside (horizontal) or above (vertical) the table, sized by the view state's
// ratios; a window too small for the handle shows neither.
class ExplorerSplitArea : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHandle = 10;

    ExplorerSplitArea(
        ExplorerViewState *state, QWidget *tree, QWidget *table, ExplorerViewLayout layout, QWidget *parent = nullptr);
    void setLayoutKind(ExplorerViewLayout layout);
    ExplorerViewLayout layoutKind() const { return m_layout; }
    ExplorerSplitHandle *handle() const { return m_handle; }
    // The split's length along its direction (width less the handle, or height less it).
    int splitExtent() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QPointer<ExplorerViewState> m_state;
    QWidget *m_tree;
    QWidget *m_table;
    ExplorerSplitHandle *m_handle;
    ExplorerViewLayout m_layout;
};
