#pragma once

// The three forms of the sync-job editor: adding or editing a stored job (the job
// manager), or running and storing one made on the spot for the panes' folders (the
// explorer's Sync).
enum class SyncJobDlgType {
    add,
    edit,
    standalone,
};
