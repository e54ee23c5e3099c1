#pragma once

// Ties the services that hold one engine's data (the remote list, the backend catalogue
// and the mount defaults) to the connection store, so that every new selection reloads
// them from the newly selected engine. Called once per process at start-up.
void registerEngineServices();
