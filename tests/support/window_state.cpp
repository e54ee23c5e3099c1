/*
 * Resets the process state first, then gives the window a newly built file operation.
 */
#include "support/window_state.h"

#include "support/process_state.h"
#include "view/explorer/file_operation_prompts.h"

void resetWindowState()
{
    resetProcessState();
    setWindowFileOperation(FileOperation(FileOperationEnvironment::ofProcess(windowFileOperationPrompts())));
}
