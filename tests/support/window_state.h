#pragma once

// resetProcessState() and the window's file operation back to the one the window makes,
// with its own prompts.
void resetWindowState();
