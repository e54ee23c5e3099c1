#pragma once

#include <QString>

class QWidget;

// The managers and dialogs that the ribbon menu and the main page open, in one place. Each
// opens its modal dialog over the window of `context`.
namespace viewOpeners
{

// The new-remote wizard with no completion action, titled `title`.
void showNewRemoteDialog(QWidget *context, const QString &title);
void showRemoteManager(QWidget *context);
void showMountManager(QWidget *context);
// The mount dialog on the location of explorer pane `paneIndex` (the tab view's Mount
// button and the tree menu's Mount entry).
void showMountDialog(QWidget *context, int paneIndex);
void showJobManager(QWidget *context);
void showConnectionManager(QWidget *context);
void showSettingsDialog(QWidget *context);
void showAboutDialog(QWidget *context);
// A new tab on `remoteName` in explorer pane `paneIndex`, when that pane is open (a remote
// card's Open).
void openRemoteInPane(int paneIndex, const QString &remoteName);
// The sync-job editor in its explorer form, its source taken from the location of the pane
// `tabIndex` names.
void showSyncJobEditor(QWidget *context, int tabIndex);

} // namespace viewOpeners
