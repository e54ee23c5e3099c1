#pragma once

#include <QSettings>

#include <QCoroTask>

class ConnectionController;
class RcloneManager;
class SavedJobs;

// Ties the services that hold one engine's data (the remote list, the backend catalogue
// and the mount defaults) to the connection store, so that every new selection reloads
// them from the newly selected engine. Called once per process at start-up.
void registerEngineServices();

// The process's saved jobs and their runs, on its job database (Database::instance()); the
// job views read and change them here.
SavedJobs &savedJobs();

// The engine manager hands its embedded connection to the store and reads the stored one
// there. registerEngineServices and initEmbeddedRclone wire the process's own manager.
void connectEngineManager(RcloneManager &manager, ConnectionController &store);

// Start-up of every window process: loads the connections, starts or reuses the embedded
// engine with the settings in the preference store and hands its connection to the store.
// True when an embedded engine answers. The engine state (engineStateProvider) tells each
// step and the outcome.
QCoro::Task<bool> initEmbeddedRclone(QSettings &prefs);
