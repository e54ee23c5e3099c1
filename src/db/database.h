#pragma once

#include <QMutex>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <QCoroTask>

#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>

// A failed open or statement of the local job database; queries hand it to their caller.
class DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
    QString text() const { return QString::fromUtf8(what()); }
};

// The local job database "tarnwick.db" in the user's documents folder. All SQLite work runs
// on one thread of its own, one piece after another in the order issued; callers await the
// result on their own thread. The file is opened (created or upgraded) by the first query
// and stays open for the life of the process.
class Database
{
public:
    static constexpr int kSchemaVersion = 5;
    static inline const QString kFileName = QStringLiteral("tarnwick.db");

    static Database &instance();

    // Where the file lives from the next query on; empty: the documents folder. Closes an
    // open file first (after the work already issued). Tests use it; the application never.
    void setFolder(const QString &folder);
    // The file the queries use (or will use), for telling the user where it is.
    QString filePath() const;

    // Runs `work` on the database thread with the open connection, after every piece of
    // work issued before it. The awaiting coroutine resumes on its own thread (which needs a
    // running event loop) with the result, or with the DatabaseError the work threw.
    template <typename T> QCoro::Task<T> run(std::function<T(QSqlDatabase &)> work);

private:
    Database();
    friend struct DatabaseAwaiter;
    static void finishAtExit();

    // Database thread only.
    QSqlDatabase &connection();
    void openFile(const QString &path);
    void close();

    QThread m_thread;
    // What setFolder was last given, readable from any thread.
    mutable QMutex m_shownFolderLock;
    QString m_shownFolder;
    QObject *m_worker = nullptr; // lives on m_thread
    // Touched on the database thread only.
    QString m_folder;
    std::optional<QSqlDatabase> m_db;
};

struct DatabaseAwaiter {
    Database *database;
    std::function<void(QSqlDatabase &)> work;
    std::exception_ptr error;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle);
    void await_resume()
    {
        if (error)
            std::rethrow_exception(error);
    }
};

template <typename T> QCoro::Task<T> Database::run(std::function<T(QSqlDatabase &)> work)
{
    // Named awaiters: GCC 12 destroys a temporary awaiter of a co_await twice.
    if constexpr (std::is_void_v<T>) {
        DatabaseAwaiter awaiter { this, std::move(work), {} };
        co_await awaiter;
    } else {
        std::optional<T> out;
        DatabaseAwaiter awaiter { this, [&out, work = std::move(work)](QSqlDatabase &db) { out = work(db); }, {} };
        co_await awaiter;
        co_return std::move(*out);
    }
}

// Statements of the database thread. Every caller value is a bound argument; table and
// column names come from the records' own fixed lists and are checked against them.
namespace sql
{

void execute(QSqlDatabase &db, const QString &statement, const QVariantList &args = {});
QList<QVariantMap> select(QSqlDatabase &db, const QString &statement, const QVariantList &args = {});
// INSERT OR REPLACE of the row's columns; returns the id of the inserted row.
qint64 insertOrReplace(QSqlDatabase &db, const QString &table, const QStringList &columns, const QVariantMap &row);
// UPDATE of the row's columns (its "id" aside) where "id = ?"; nothing to set does nothing.
void updateById(
    QSqlDatabase &db, const QString &table, const QStringList &columns, const QVariantMap &row, const QVariant &id);
// Runs `steps` as one transaction: when they throw (or the commit fails) the file is left
// as it was, and the error goes on to the caller.
void transaction(QSqlDatabase &db, const std::function<void()> &steps);

} // namespace sql
