#pragma once

#include "model/settings_state.h"

#include <QCoroTask>

class QPushButton;
class QWidget;

// Asks whether to restart the embedded engine and, on Proceed, restarts it with the settings
// current when the question opened, without waiting; the result is told on the main window.
void confirmRestartDialog(QWidget *context);

// The restart itself: RcloneManager::restart with the record's engine settings, then the alert.
QCoro::Task<bool> restartEmbeddedEngine(SettingsStatePtr settings);

// A "restartRclone" button that opens the question; disabled while a restart runs.
QPushButton *restartRcloneButton();
