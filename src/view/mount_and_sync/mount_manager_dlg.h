#pragma once

#include "model/mount_point.h"

#include <QList>
#include <QWidget>

#include <QCoroTask>

class DialogOverlay;
class QVBoxLayout;

// The mount manager: the selected engine's active mounts as the engine lists them, each
// with Open and Unmount, and New mount, Unmount all and Close below the list.
class MountManagerDlg : public QWidget
{
    Q_OBJECT
public:
    explicit MountManagerDlg(QWidget *parent = nullptr);

    // Opens the manager over the window of `context`; a click beside it closes it.
    static DialogOverlay *show(QWidget *context);

    QList<MountPoint> mounts() const { return m_mounts; }
    bool isLoading() const { return m_loading; }

    // Lists the mounts again; the answer that arrives last wins.
    QCoro::Task<> reload();
    // The row buttons and the buttons below the list.
    void open(const MountPoint &mount);
    QCoro::Task<> unmount(MountPoint mount);
    QCoro::Task<> unmountAll();
    QCoro::Task<> newMount();

Q_SIGNALS:
    void listed();

private:
    void redraw();
    QWidget *listArea();
    QWidget *mountRow(const MountPoint &mount);

    QList<MountPoint> m_mounts;
    bool m_loading = true;
    QVBoxLayout *m_layout;
    QWidget *m_content = nullptr;
    bool m_redrawQueued = false;
};
