#include "view/jobs/sync_job_dlg.h"

#include "view/components/dialog_overlay.h"

DialogOverlay *SyncJobDlg::show(QWidget *, SyncJobDlgType, std::optional<Job>, std::function<void()>, int)
{
    return nullptr;
}
