#pragma once

#include "model/file_item.h"

#include <functional>

class QWidget;

// The explorer commands that the folder tree and the file table of a tab raise; the tab
// view carries them out. Neither the tree nor the table starts a file operation itself.
// `context` is the widget a dialog of the command opens over. Unset members do nothing.
struct ExplorerCallbacks {
    std::function<void(FileItemPtr folder)> onFolderSelected;
    std::function<void(QWidget *context, FileItemPtr folder)> onCreateDirectory;
    std::function<void(QWidget *context, FileItemList items)> onDelete;
    std::function<void(QWidget *context, FileItemPtr target)> onPaste;
    std::function<void(QWidget *context, FileItemPtr item)> onRename;
    std::function<void(QWidget *context, FileItemPtr folder)> onReload;
    // In-window drops, desktop drops and keyboard pastes; the handler decides copy or move.
    std::function<void(FileItemList items, FileItemPtr target, bool ctrl, bool isKeyPaste, bool isCut)> onDrop;
};
