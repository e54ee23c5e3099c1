/*
 * Runs the job database's SQLite work on one worker thread and hands the outcome back to the
 * awaiting coroutine. Awaited work is queued to m_worker, where connection() opens the file on
 * first need and openFile creates, upgrades or replaces it to reach kSchemaVersion. The work then
 * goes through the sql helpers, which turn a failed statement into a DatabaseError, and the
 * coroutine resumes on the thread it came from. m_db and m_folder are touched on the worker thread
 * alone and so need no lock; queue order keeps a folder change or the final close behind earlier
 * work.
 */
#include "db/database.h"

#include "util/app_log.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>

#include <chrono>
#include <cstdio>

namespace
{

// Key of the connection in Qt's process-wide registry: addDatabase and removeDatabase must use the
// same name.
const QString kConnectionName = QStringLiteral("tarnwick-jobs");
const QString kEmbeddedName = QStringLiteral("Embedded Rclone");

// The logger belongs to the event-loop thread.
void logFromWorker(const QString &level, const QString &text)
{
    // Posted to the application object, so appLog runs on that object's thread; the strings are
    // captured by value because the caller has moved on by then. Without an application object the
    // line is dropped.
    if (auto *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [level, text] { appLog(level, text); }, Qt::QueuedConnection);
}

// The tables as they stand at kSchemaVersion. A new file gets these statements and none of the
// upgrade steps, so a column added in upgrade() must be added here too.
const QStringList kCreateBatch = {
    QStringLiteral("CREATE TABLE job (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT, type INTEGER, "
                   "lastUpdated TEXT, lastExecution TEXT, created TEXT, srcRemote TEXT, srcPath TEXT, "
                   "dstRemote TEXT, dstPath TEXT, configJson TEXT, anotherAddTargetList TEXT, isChildJob TEXT, "
                   "parentId TEXT, connectionName TEXT)"),
    QStringLiteral("CREATE TABLE history (id INTEGER PRIMARY KEY AUTOINCREMENT, jobId INTEGER, startTime TEXT, "
                   "elapsedTime INTEGER, status TEXT, numFiles INTEGER, numBytes INTEGER, notes TEXT)"),
};

// Columns added without a new version: an older build deletes a file whose version is
// higher than it knows, and with it the user's jobs, while it reads past a column it does
// not know. Each is added where it is missing, at every open.
struct AddedColumn {
    const char *table;
    const char *name;
    const char *type;
};
constexpr AddedColumn kAddedColumns[] = {
    { "history", "notes", "TEXT" },
};

void addMissingColumns(QSqlDatabase &db)
{
    // A new file already has notes from kCreateBatch and is left alone; an older history table
    // without it gets the ALTER. Running this again changes nothing.
    for (const AddedColumn &column : kAddedColumns) {
        const QString table = QString::fromLatin1(column.table);
        const QString name = QString::fromLatin1(column.name);
        bool present = false;
        // Names of our own constants: a pragma and ALTER TABLE take no bound argument.
        for (const QVariantMap &row : sql::select(db, QStringLiteral("PRAGMA table_info(%1)").arg(table)))
            present = present || row.value(QStringLiteral("name")).toString() == name;
        if (!present)
            sql::execute(
                db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, name, QLatin1String(column.type)));
    }
}

int userVersion(QSqlDatabase &db)
{
    const auto rows = sql::select(db, QStringLiteral("PRAGMA user_version"));
    // SQLite reports 0 for a file that was never stamped, which openFile takes as "create the
    // tables".
    return rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("user_version")).toInt();
}

void setUserVersion(QSqlDatabase &db, int version)
{
    // A pragma takes no bound argument; the value is our own constant.
    sql::execute(db, QStringLiteral("PRAGMA user_version = %1").arg(version));
}

// The steps build on each other and run in ascending order: a file of version 3 skips the first
// two blocks, gains connectionName and then has its names rewritten; one of version 4 gets the
// rewrite alone. A new step goes at the end with its own version test, and kSchemaVersion rises
// with it.
void upgrade(QSqlDatabase &db, int oldVersion)
{
    if (oldVersion < 2) {
        sql::execute(db, QStringLiteral("ALTER TABLE job ADD COLUMN anotherAddTargetList TEXT"));
        sql::execute(db, QStringLiteral("UPDATE job SET anotherAddTargetList = ? WHERE anotherAddTargetList IS NULL"),
            { QStringLiteral("[]") });
    }
    if (oldVersion < 3) {
        sql::execute(db, QStringLiteral("ALTER TABLE job ADD COLUMN isChildJob TEXT"));
        sql::execute(db, QStringLiteral("ALTER TABLE job ADD COLUMN parentId TEXT"));
        sql::execute(
            db, QStringLiteral("UPDATE job SET isChildJob = ? WHERE isChildJob IS NULL"), { QStringLiteral("false") });
    }
    if (oldVersion < 4) {
        sql::execute(db, QStringLiteral("ALTER TABLE job ADD COLUMN connectionName TEXT"));
        sql::execute(
            db, QStringLiteral("UPDATE job SET connectionName = ? WHERE connectionName IS NULL"), { kEmbeddedName });
    }
    // LOWER makes the match ignore the case of the stored name, so "Internal Rclone" is rewritten
    // as well.
    if (oldVersion < 5) {
        sql::execute(db, QStringLiteral("UPDATE job SET connectionName = ? WHERE LOWER(connectionName) = ?"),
            { kEmbeddedName, QStringLiteral("internal rclone") });
    }
}

// Runs `steps` and the version stamp as one transaction: a failure leaves the file as it was.
template <typename Steps> void inTransaction(QSqlDatabase &db, Steps steps)
{
    // user_version is part of the database file, so the stamp commits or rolls back together with
    // the steps. After a failure the old number still stands and the next open tries the same
    // steps again.
    sql::transaction(db, [&] {
        steps();
        setUserVersion(db, Database::kSchemaVersion);
    });
}

// A file written by a newer Tarnwick holds the user's saved jobs: it is set aside under a
// name of its own, with its journal files, instead of being deleted.
QString setAside(const QString &path, int version)
{
    // For version 7 the first choice is "tarnwick.db.v7.bak", then "tarnwick.db.v7.2.bak",
    // "tarnwick.db.v7.3.bak" and so on, so an earlier backup is not overwritten. The connection
    // must be closed before the file is renamed.
    QString target = path + QStringLiteral(".v%1.bak").arg(version);
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = path + QStringLiteral(".v%1.%2.bak").arg(version).arg(n);
    if (!QFile::rename(path, target))
        throw DatabaseError(
            QStringLiteral("Cannot set aside the database of version %1 as %2").arg(version).arg(target));
    // SQLite finds a journal by the database's name plus the suffix, so these files have to take
    // the new name too. Left behind, they would lie beside the new database under its name.
    for (const char *suffix : { "-wal", "-shm", "-journal" }) {
        const QString side = path + QLatin1String(suffix);
        if (QFileInfo::exists(side))
            QFile::rename(side, target + QLatin1String(suffix));
    }
    return target;
}

} // namespace

Database::Database()
{
    m_thread.setObjectName(QStringLiteral("tarnwick-db"));
    m_worker = new QObject;
    // The worker has to live on m_thread, since queued calls run on the thread of their receiver.
    // Work queued before the thread's event loop starts waits there.
    m_worker->moveToThread(&m_thread);
    m_thread.start();
    qAddPostRoutine(&Database::finishAtExit);
}

void Database::finishAtExit()
{
    // Runs as the application object goes, before the process's static objects (the SQL
    // connection registry among them): the work issued until now still runs to its end,
    // history rows of a job that ended as the user quit included, and the file is closed
    // on its own thread. The stop comes last in the thread's queue, after that work.
    Database &db = instance();
    QMetaObject::invokeMethod(
        db.m_worker,
        [&db] {
            db.close();
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    // The wait has a limit so that a stuck statement cannot keep the process from ending.
    if (!db.m_thread.wait(QDeadlineTimer(std::chrono::seconds(30))))
        std::fprintf(stderr, "The job database did not finish its work within 30 s\n");
}

Database &Database::instance()
{
    // Never destroyed: the thread ends with the application object (finishAtExit).
    static Database *db = new Database;
    return *db;
}

void Database::setFolder(const QString &folder)
{
    {
        // filePath() shows the new folder at once, while work issued earlier still runs on the old
        // file. That is why the folder is kept twice: this copy under the lock, and m_folder,
        // which changes in queue order.
        const QMutexLocker lock(&m_shownFolderLock);
        m_shownFolder = folder;
    }
    QMetaObject::invokeMethod(
        m_worker,
        [this, folder] {
            close();
            m_folder = folder;
        },
        Qt::QueuedConnection);
}

// Does nothing when no file is open, so error paths can call it at any stage. The order matters:
// removeDatabase expects that no QSqlDatabase handle to the connection is left, so m_db is reset
// first.
void Database::close()
{
    if (!m_db)
        return;
    m_db->close();
    m_db.reset();
    QSqlDatabase::removeDatabase(kConnectionName);
}

QString Database::filePath() const
{
    QString folder;
    {
        const QMutexLocker lock(&m_shownFolderLock);
        folder = m_shownFolder;
    }
    // The same fallback as in connection(); the two must agree, or the user is shown a path the
    // queries do not use.
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(folder).filePath(kFileName);
}

QSqlDatabase &Database::connection()
{
    // Opens lazily: after close() or a failed open m_db is empty, so the next piece of work starts
    // again from the folder, with a fresh attempt.
    if (m_db)
        return *m_db;
    const QString folder
        = m_folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : m_folder;
    logFromWorker(QStringLiteral("debug"), QStringLiteral(">> Database path: ") + folder);
    if (!QDir().mkpath(folder))
        throw DatabaseError(QStringLiteral("Cannot create the folder ") + folder);
    const QString path = QDir(folder).filePath(kFileName);
    logFromWorker(QStringLiteral("debug"), QStringLiteral("Database path: ") + path);
    openFile(path);
    return *m_db;
}

void Database::openFile(const QString &path)
{
    auto openConnection = [&] {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnectionName);
        db.setDatabaseName(path);
        if (!db.open()) {
            const QString error = db.lastError().text();
            // Drops the local handle before the name leaves the registry, for the same reason as
            // in close().
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(kConnectionName);
            throw DatabaseError(QStringLiteral("Cannot open the database ") + path + QStringLiteral(": ") + error);
        }
        m_db = db;
        logFromWorker(QStringLiteral("debug"), QStringLiteral("database onConfigure"));
        sql::execute(*m_db, QStringLiteral("PRAGMA foreign_keys = ON"));
    };

    try {
        openConnection();
        int version = userVersion(*m_db);
        if (version > kSchemaVersion) {
            // The file must be closed before it is renamed; openConnection then finds no file at
            // the path and makes an empty one. Setting version to 0 sends that one through the
            // create branch below.
            close();
            const QString kept = setAside(path, version);
            logFromWorker(QStringLiteral("warning"),
                QStringLiteral("Database version %1 is newer than %2; kept it as %3 and made a new one")
                    .arg(version)
                    .arg(kSchemaVersion)
                    .arg(kept));
            openConnection();
            version = 0;
        }
        if (version == 0) {
            logFromWorker(QStringLiteral("debug"), QStringLiteral("database onCreate"));
            inTransaction(*m_db, [&] {
                for (const QString &statement : kCreateBatch)
                    sql::execute(*m_db, statement);
            });
        } else if (version < kSchemaVersion) {
            inTransaction(*m_db, [&] { upgrade(*m_db, version); });
        }
        addMissingColumns(*m_db);
    } catch (...) {
        // Without this, m_db would keep a half-prepared connection and the next connection() call
        // would return it as ready.
        close();
        throw;
    }
}

// The awaiter sits in the suspended coroutine's frame, so `this` stays valid while the work runs.
// Once the resumption is posted the frame may be gone at any moment, so the worker touches nothing
// of the awaiter after that, and the inner lambda captures just the handle and the resumer.
void DatabaseAwaiter::await_suspend(std::coroutine_handle<> handle)
{
    // Lives in the awaiting thread, so the resumption runs there.
    auto *resumer = new QObject;
    QMetaObject::invokeMethod(
        database->m_worker,
        [this, handle, resumer] {
            try {
                // Opening the file is inside the try as well, so a failed open reaches the caller
                // through await_resume like a failed statement, and nothing is thrown into the
                // worker's event loop.
                work(database->connection());
            } catch (...) {
                error = std::current_exception();
            }
            QMetaObject::invokeMethod(
                resumer,
                [handle, resumer] {
                    // Scheduled before the resume, which runs the coroutine on to its next
                    // suspension or its end. The deletion itself waits for the event loop, as the
                    // resumer is still the receiver of this call.
                    resumer->deleteLater();
                    handle.resume();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

namespace sql
{

// Values are bound by position, so args must follow the order of the question marks. The error
// text carries the statement with its marks, not the bound values.
static QSqlQuery prepared(QSqlDatabase &db, const QString &statement, const QVariantList &args)
{
    QSqlQuery query(db);
    if (!query.prepare(statement))
        throw DatabaseError(query.lastError().text() + QStringLiteral(" in ") + statement);
    for (const QVariant &arg : args)
        query.addBindValue(arg);
    if (!query.exec())
        throw DatabaseError(query.lastError().text() + QStringLiteral(" in ") + statement);
    return query;
}

void execute(QSqlDatabase &db, const QString &statement, const QVariantList &args)
{
    prepared(db, statement, args);
}

QList<QVariantMap> select(QSqlDatabase &db, const QString &statement, const QVariantList &args)
{
    QSqlQuery query = prepared(db, statement, args);
    QList<QVariantMap> rows;
    while (query.next()) {
        const QSqlRecord record = query.record();
        QVariantMap row;
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i), record.value(i));
        rows.append(std::move(row));
    }
    return rows;
}

// The callers below walk the column list, not the row, so without this check a misspelt key would
// be dropped silently.
static void requireKnown(const QStringList &columns, const QVariantMap &row)
{
    for (auto it = row.keyBegin(); it != row.keyEnd(); ++it)
        if (!columns.contains(*it))
            throw DatabaseError(QStringLiteral("Unknown column ") + *it);
}

// A row with title and type gives "INSERT OR REPLACE INTO job (title, type) VALUES (?, ?)"; names
// and values grow together, so they stay aligned. Replacing deletes the conflicting row first: a
// column missing from `row` does not keep its old value. Use updateById for a partial change.
qint64 insertOrReplace(QSqlDatabase &db, const QString &table, const QStringList &columns, const QVariantMap &row)
{
    requireKnown(columns, row);
    QStringList names;
    QVariantList values;
    for (const QString &column : columns) {
        if (row.contains(column)) {
            names.append(column);
            values.append(row.value(column));
        }
    }
    QString statement;
    if (names.isEmpty()) {
        statement = QStringLiteral("INSERT OR REPLACE INTO %1 DEFAULT VALUES").arg(table);
    } else {
        QStringList marks(names.size(), QStringLiteral("?"));
        statement = QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
                        .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    }
    const QSqlQuery query = prepared(db, statement, values);
    return query.lastInsertId().toLongLong();
}

void updateById(
    QSqlDatabase &db, const QString &table, const QStringList &columns, const QVariantMap &row, const QVariant &id)
{
    requireKnown(columns, row);
    QStringList sets;
    QVariantList values;
    for (const QString &column : columns) {
        if (column == QLatin1String("id") || !row.contains(column))
            continue;
        sets.append(column + QStringLiteral(" = ?"));
        values.append(row.value(column));
    }
    if (sets.isEmpty())
        return;
    // The id goes last to match the final question mark: id 7 with a new title binds the title,
    // then 7. A null id or one that is not in the table changes no row and raises no error.
    values.append(id);
    prepared(db, QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(table, sets.join(QStringLiteral(", "))), values);
}

// Must not be nested: SQLite refuses a BEGIN inside an open transaction, so `steps` may not call
// this again on the same connection.
void transaction(QSqlDatabase &db, const std::function<void()> &steps)
{
    if (!db.transaction())
        throw DatabaseError(QStringLiteral("BEGIN failed: ") + db.lastError().text());
    try {
        steps();
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        // The text is read before the rollback, which can replace the connection's last error. The
        // rollback is needed because a failed COMMIT can leave the transaction open.
        const QString error = db.lastError().text();
        db.rollback();
        throw DatabaseError(QStringLiteral("COMMIT failed: ") + error);
    }
}

} // namespace sql
