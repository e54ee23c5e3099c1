#pragma once

#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class DialogOverlay;
class FolderPickerState;
class PickerFolderTree;

// The modal picker of one folder of a single storage (a remote or a local drive root) in a
// folder tree read folder by folder. It lists folders only and changes nothing.
class BrowseFolderSelectDialog : public QWidget
{
    Q_OBJECT
public:
    // `initialPath`: the folder to choose first, as a rule "/" followed by its path.
    BrowseFolderSelectDialog(QString remoteName, QString initialPath, QWidget *parent = nullptr);

    struct Options {
        bool barrierDismissible = true; // a click beside the dialog closes it
    };
    // Completes with the chosen folder's path inside the storage (no leading "/", empty for
    // the root) when the user presses OK, and with none for Cancel, the close button or
    // Escape.
    static QCoro::Task<std::optional<QString>> pick(
        QWidget *context, QString remoteName, QString initialPath, Options options);
    static QCoro::Task<std::optional<QString>> pick(QWidget *context, QString remoteName, QString initialPath)
    {
        return pick(context, std::move(remoteName), std::move(initialPath), Options {});
    }
    // The same, without waiting: the opened overlay, whose result holds the path text or
    // nothing.
    static DialogOverlay *open(QWidget *context, QString remoteName, QString initialPath, Options options);

    FolderPickerState *state() const { return m_state; }
    PickerFolderTree *tree() const { return m_tree; }
    bool isOpened() const { return m_opened; }

Q_SIGNALS:
    void opened();

private:
    QCoro::Task<> openAfterFirstFrame();

    QString m_initialPath;
    FolderPickerState *m_state;
    PickerFolderTree *m_tree;
    bool m_opened = false;
};
