// A program that issues database writes and ends at once, without awaiting them, as the
// application does when a job ends while the user quits. Its first argument is the folder
// of the database file, its second the number of history rows to write.
#include "db/database.h"
#include "util/fire_and_forget.h"

#include <QCoreApplication>
#include <QSqlDatabase>

#include <QCoroTask>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    Database::instance().setFolder(QString::fromLocal8Bit(argv[1]));
    const int rows = QByteArray(argv[2]).toInt();
    for (int i = 0; i < rows; ++i) {
        fireAndForget(Database::instance().run<void>([i](QSqlDatabase &db) {
            sql::execute(db, QStringLiteral("INSERT INTO history (jobId, status) VALUES (?, ?)"),
                { i, QStringLiteral("success") });
        }),
            QStringLiteral("write"));
    }
    return 0;
}
