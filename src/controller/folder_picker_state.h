#pragma once

#include "model/file_item.h"
#include "model/folder_tree_model.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <functional>

// The working state of a folder picker: one storage's folder tree with a single root "/",
// read one folder at a time and each folder at most once, the folders shown expanded and
// the chosen folder. The remote-and-folder picker and the folder picker share it; their
// views draw it and hand it the taps. Choosing another storage replaces the tree (and
// drops what its listings still bring).
class FolderPickerState : public QObject
{
    Q_OBJECT
public:
    // The debug lines the two pickers differ in.
    struct Logging {
        bool folderPathLine = true; // "loadChildren data.Path = "
        bool walkLine = true; // "loadPath : path = "
    };

    // `remoteName`: the storage opened first, logged as the picker's own name from then on;
    // empty for none.
    FolderPickerState(QString remoteName, Logging logging, QObject *parent = nullptr);
    ~FolderPickerState() override;

    // The subfolders of a folder; a listing that fails gives none, so that the folder
    // looks empty.
    using Lister = std::function<QCoro::Task<FileItemList>(FileItemPtr folder)>;
    // Replaces the listing (the engine's folders-only listing) of the current and every
    // later tree (tests).
    void setLister(Lister lister);

    QString selectedRemote() const { return m_selectedRemote; }
    FolderTreeModel *model() const { return m_model; }
    FileItemPtr rootItem() const { return m_root; }
    FileItemPtr selectedFolder() const { return m_selectedFolder; }
    bool isExpanded(const FileItemPtr &folder) const { return folder && m_expanded.contains(folder.get()); }

    // Lists the folder's subfolders unless its path is listed already, then shows it
    // expanded. A folder whose listing fails looks empty.
    QCoro::Task<> loadChildren(FileItemPtr folder);
    // The expander: loads an unlisted folder, toggles a listed one with subfolders, and
    // does nothing while the folder is read or when it has none.
    void pressExpander(const FileItemPtr &folder);
    // Opens the folders of `path` ("/a/b") one by one and chooses the last. Stops at the
    // first name that is not there, leaving the choice as it was; only a leading empty
    // segment is skipped.
    QCoro::Task<> walkPath(QString path);
    void selectFolder(const FileItemPtr &folder);
    // Another storage: a new tree on its root, which becomes the choice; its root is then
    // listed (not awaited).
    void selectRemote(const QString &name);

    // The rows above and including the chosen folder in the shown tree, counted by the
    // pickers' scroll rule (an expanded folder counts its subtree and two rows more). O(n)
    // in the rows shown.
    int selectedRowCount() const;

Q_SIGNALS:
    void expandedChanged(FileItemPtr folder, bool expanded);
    // model() and rootItem() are new.
    void treeReplaced();
    void selectionChanged();

private:
    void setExpanded(const FileItemPtr &folder, bool expanded);
    int count(const FileItemPtr &node, const FileItemPtr &target) const;
    void makeTree(const QString &remote);

    QString m_remoteName;
    Logging m_logging;
    QString m_selectedRemote;
    FileItemPtr m_root;
    FileItemPtr m_selectedFolder;
    QPointer<FolderTreeModel> m_model;
    Lister m_lister;
    QSet<const FileItem *> m_expanded; // items of the current tree, which keeps them alive
    quint64 m_generation = 0; // counts trees, so a walk on a replaced tree stops
};

// A picker's root item: a folder named "/" with an empty Path on `remote`.
FileItemPtr folderPickerRoot(const QString &remote);
