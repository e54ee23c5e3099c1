#pragma once

#include "model/file_item.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

class FolderPickerState;
class PickerFolderTree;
class QLabel;
class QListView;
class QStackedWidget;
class DialogOverlay;

// The modal picker of a storage (a local root or a remote of the engine, in a list on the
// left) and one of its folders (a folder tree on the right, read folder by folder). It
// lists folders only and changes nothing on the engine.
class RemoteFolderDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kNameRowHeight = 48;
    static constexpr int kTreeScrollPerRow = 20;

    // `remoteName`: the storage opened first ("" for none); `initialPath`: the folder to
    // choose first, "/" followed by its path.
    RemoteFolderDialog(QString remoteName, QString initialPath, QWidget *parent = nullptr);

    // Opens the picker over the window of `context`; completes with the chosen folder when
    // the user presses OK (its Path has no leading "/", empty for the root), and with null
    // for Cancel, the close button, Escape or (when `barrierDismissible`) a click beside
    // the dialog.
    static QCoro::Task<FileItemPtr> pick(
        QWidget *context, QString remoteName, QString initialPath, bool barrierDismissible = true);
    // The same, without waiting: the opened overlay, whose result holds a FileItemPtr.
    static DialogOverlay *open(
        QWidget *context, QString remoteName, QString initialPath, bool barrierDismissible = true);

    FolderPickerState *state() const { return m_state; }
    QListView *namesList() const { return m_names; }
    PickerFolderTree *tree() const { return m_tree; }
    QStringList names() const { return m_nameList; }
    // True once the opening walk (and its scrolls) are done; opened() then fires.
    bool isOpened() const { return m_opened; }

Q_SIGNALS:
    void opened();

private:
    QCoro::Task<> openAfterFirstFrame();
    void showTreeOrHint();

    QString m_initialPath;
    QStringList m_nameList;
    FolderPickerState *m_state;
    QListView *m_names;
    QStackedWidget *m_folderStack;
    PickerFolderTree *m_tree;
    bool m_opened = false;
};
