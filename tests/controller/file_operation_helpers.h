#pragma once

// Entries as the explorer lists them, a watcher with short clocks, and a record of what it
// publishes: shared by the file-operation tests.

#include "controller/file_operation.h"
#include "controller/provider/job_status_notifier.h"
#include "model/file_item.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

namespace testing
{

// A folder entry as a listing gives it: Parent is the entry of the folder above (the root
// entry, Path empty, at the top).
inline FileItemPtr folderAt(const QString &remote, const QString &path)
{
    const QString name = path.isEmpty() ? QStringLiteral("/") : path.section(QLatin1Char('/'), -1);
    FileItemPtr parent;
    if (!path.isEmpty())
        parent = folderAt(remote, path.contains(QLatin1Char('/')) ? path.section(QLatin1Char('/'), 0, -2) : QString());
    return FileItem::create(path, true, QString(), QString(), name, path, -1, remote, parent);
}

inline FileItemPtr fileAt(const QString &remote, const QString &path, qint64 size = 0)
{
    const QString parent = path.contains(QLatin1Char('/')) ? path.section(QLatin1Char('/'), 0, -2) : QString();
    return FileItem::create(path, false, QStringLiteral("text/plain"), QString(), path.section(QLatin1Char('/'), -1),
        path, size, remote, folderAt(remote, parent));
}

// Every path the watcher publishes, in order, with a hook that runs at each publication
// (to look at the disk or the requests at that moment).
struct Published {
    explicit Published(JobStatusNotifier &watcher)
        : watcher(watcher)
        , last(watcher.lastSequence())
    {
        QObject::connect(&watcher, &JobStatusNotifier::changed, &watcher, [this] {
            for (const FinishedPath &entry : this->watcher.value()) {
                if (entry.sequence <= last)
                    continue;
                last = entry.sequence;
                paths.append(entry.path);
                if (onPublish)
                    onPublish(entry.path);
            }
        });
    }
    JobStatusNotifier &watcher;
    quint64 last = 0;
    QStringList paths;
    std::function<void(const QString &)> onPublish;
};

// What a scripted prompt saw.
struct PromptLog {
    int filePicks = 0;
    int folderPicks = 0;
    QString fileTitle;
    QString fileInitialFolder;
    QStringList messages;
    // The conflict questions asked; answered with `conflictAnswer` (unset: no question is
    // offered, which counts as Skip).
    QList<ConflictQuestion> questions;
    std::optional<ConflictAnswer> conflictAnswer;
};

inline FileOperationPrompts scriptedPrompts(
    std::shared_ptr<PromptLog> log, QStringList files, std::optional<QString> folder)
{
    FileOperationPrompts prompts;
    prompts.pickFiles = [log, files](QString title, QString initialFolder) -> QCoro::Task<QStringList> {
        ++log->filePicks;
        log->fileTitle = title;
        log->fileInitialFolder = initialFolder;
        co_return files;
    };
    prompts.pickFolder = [log, folder]() -> QCoro::Task<std::optional<QString>> {
        ++log->folderPicks;
        co_return folder;
    };
    prompts.showMessage = [log](QString message) { log->messages.append(message); };
    if (log->conflictAnswer) {
        prompts.askAboutConflicts = [log](ConflictQuestion question) -> QCoro::Task<ConflictAnswer> {
            log->questions.append(question);
            co_return *log->conflictAnswer;
        };
    }
    return prompts;
}

} // namespace testing
