// A program that starts one sync run through the job runner, as the application does, says
// so on its output and waits to be killed mid-run. Arguments: the preference file, the folder
// of the job database, the engine's address, its user and password, the source and the
// destination folder.
#include "controller/api.h"
#include "controller/job_runner.h"
#include "controller/selected_connection.h"
#include "db/database.h"
#include "model/preferences.h"
#include "model/sync_job_config.h"
#include "util/engine_paths.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 8)
        return 2;
    const auto arg = [argv](int i) { return QString::fromLocal8Bit(argv[i]); };
    setPreferencesFile(arg(1));
    Database::instance().setFolder(arg(2));
    ConnectionInfo::Fields fields;
    fields.displayName = QStringLiteral("engine");
    fields.remoteAddress = arg(3);
    fields.userName = arg(4);
    fields.password = arg(5);
    fields.useAccount = true;
    fields.os = QStringLiteral("linux");
    SelectedConnection::instance().set(ConnectionInfo(fields));
    API::updateConnectionInfo();

    JobRunnerEnvironment env = JobRunnerEnvironment::ofProcess();
    env.fsString = [](const QString &remote, const QString &path) {
        return enginePaths::makeFsString(remote, path, QStringLiteral("linux"), { QStringLiteral("/") });
    };
    JobRunner runner(env);
    Job job;
    job.title = QStringLiteral("killed");
    job.type = Job::kOneWaySync;
    job.srcRemote = QStringLiteral("/");
    job.srcPath = arg(6);
    job.dstRemote = QStringLiteral("/");
    job.dstPath = arg(7);
    job.configJson = SyncJobConfig {}.toConfigJson();
    QObject::connect(&runner, &JobRunner::runStarted, &app, [](qint64, qint64 engineJobId, qint64 historyId) {
        std::printf("started %lld %lld\n", historyId, engineJobId);
        std::fflush(stdout);
    });
    QObject::connect(&runner, &JobRunner::runRefused, &app, [] { QCoreApplication::exit(3); });
    runner.runSync(job);
    return app.exec();
}
