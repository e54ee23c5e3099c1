#pragma once

#include "model/file_item.h"
#include "support/real_engine.h"
#include "util/json_fwd.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

class ExplorerListView;
class ExplorerView;

// The explorer on a real engine, for tests that look at the files on disk: two alias
// remotes, "box" and "cloud", over folders of the engine's data folder, and any a test adds
// (an SFTP server's, say); the engine selected as the embedded engine of a Linux host, with
// its remote list read; and tabs opened on the remotes, closed again by closeAll() or with
// the fixture.
class ExplorerTabs
{
public:
    ExplorerTabs() = default;
    ~ExplorerTabs();
    ExplorerTabs(const ExplorerTabs &) = delete;
    ExplorerTabs &operator=(const ExplorerTabs &) = delete;

    // False, with error(), when the engine does not start or a remote cannot be made.
    bool start(const RealEngine::Options &options = {});
    QString error() const { return m_error; }
    RealEngine &engine() { return m_engine; }
    // Makes the remote `name` of the engine's `type` from `parameters`, whose root lies on
    // disk at `folder`, and reads the remote list again. False, with error(), when the engine
    // refuses it.
    bool addRemote(const QString &name, const QString &type, const Json &parameters, const QString &folder);

    // Where `path` of `remote` lies on disk; "/" is the local disk itself.
    QString diskPath(const QString &remote, const QString &path) const;
    // A tab of `remote` opened on `path` (made on disk first) at `geometry` (by default the
    // pane's place in a row of 900 x 500 windows), returned once its table has listed.
    ExplorerView *open(const QString &remote, const QString &path, int pane, QRect geometry = {});
    // The Local Disk tab ("/") opened on `path`.
    ExplorerView *openLocal(const QString &path, int pane, QRect geometry);
    void closeAll();

private:
    ExplorerView *show(std::unique_ptr<ExplorerView> view, QRect geometry);

    RealEngine m_engine;
    QString m_error;
    // By remote name: its engine type and the folder on disk its root lies in.
    QHash<QString, QString> m_types;
    QHash<QString, QString> m_folders;
    std::vector<std::unique_ptr<ExplorerView>> m_views;
};

namespace explorerTesting
{

void writeFile(const QString &path, const QByteArray &content = "payload");
// Empty when the file cannot be read.
QByteArray readFile(const QString &path);
// The table's row of that name (the "." and ".." rows included); null when there is none.
FileItemPtr rowNamed(ExplorerListView *table, const QString &name);
// Every file below `root` with its content, by path relative to `root`.
QMap<QString, QByteArray> filesBelow(const QString &root);

} // namespace explorerTesting
