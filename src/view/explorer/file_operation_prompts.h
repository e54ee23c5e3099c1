#pragma once

#include "controller/file_operation.h"

// What the file commands ask of the user in this window process: the native file and folder
// pickers, opened without blocking the window, and a notice for a refusal.
FileOperationPrompts windowFileOperationPrompts();

// The file commands of this window process, on the process's watcher, settings and
// selected connection. Tests may replace it.
FileOperation &windowFileOperation();
void setWindowFileOperation(FileOperation operation);
