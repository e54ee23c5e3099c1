// ctest-labels: engine
#include "controller/engine_identity.h"
#include "support/real_engine.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using engineIdentity::Verdict;

// Makes one connection attempt and blocks for at most 200 ms. The socket closes again on return,
// so the function can be polled until a server is up.
static bool listening(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    return socket.waitForConnected(200);
}

// Whether a process is the engine Tarnwick started, told from the process and socket
// tables alone: real processes, each failing one part of the check.
class TestEngineIdentity : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void verdicts_data();
    void verdicts();
    void anotherUsersEngineIsNotOurs();

private:
    QString m_rclone;
    // Started once in initTestCase and shared by the data rows, so no row may stop it.
    RealEngine m_engine;
    // Serves two ends: the folder the http server publishes and the place where the link to rclone
    // is made.
    QTemporaryDir m_dir;
};

void TestEngineIdentity::initTestCase()
{
    // findExecutable returns an empty string when PATH has no rclone, which fails the whole test
    // here before any process is started.
    m_rclone = QStandardPaths::findExecutable(QStringLiteral("rclone"));
    QVERIFY(!m_rclone.isEmpty());
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
}

void TestEngineIdentity::verdicts_data()
{
    QTest::addColumn<QString>("process");
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("port");
    QTest::addColumn<Verdict>("verdict");
    // process: "engine" the rcd, "server" rclone serving http on a port of its own, "sleep"
    // a process of another program, "self" this test (listening on a port), "dead" an ended
    // process. port: "engine" the rcd's, "server" the http server's, "self" ours.
    QTest::newRow("the engine") << "engine"
                                << "rclone"
                                << "engine" << Verdict::ours;
    // The configured path is a symbolic link to the binary that runs, so the two path strings
    // differ and the verdict must still be ours.
    QTest::newRow("the engine through a link") << "engine"
                                               << "link"
                                               << "engine" << Verdict::ours;
    // The port is open, but this test process holds it. An open port is therefore not enough: the
    // engine itself must be the one listening.
    QTest::newRow("another port") << "engine"
                                  << "rclone"
                                  << "self" << Verdict::notListening;
    QTest::newRow("another executable configured") << "engine"
                                                   << "sleep"
                                                   << "engine" << Verdict::otherExecutable;
    // Same binary, and it does listen on the port asked about; only the rcd command is missing.
    QTest::newRow("rclone, but not rcd") << "server"
                                         << "rclone"
                                         << "server" << Verdict::notRcd;
    // Both the executable and the port are wrong for this process, and the row expects the
    // executable to be the reason reported.
    QTest::newRow("another program") << "sleep"
                                     << "rclone"
                                     << "engine" << Verdict::otherExecutable;
    QTest::newRow("a squatter on the port") << "self"
                                            << "rclone"
                                            << "self" << Verdict::otherExecutable;
    QTest::newRow("an ended process") << "dead"
                                      << "rclone"
                                      << "engine" << Verdict::notRunning;
}

void TestEngineIdentity::verdicts()
{
    QFETCH(QString, process);
    QFETCH(QString, executable);
    QFETCH(QString, port);
    QFETCH(Verdict, verdict);

    // Listens inside this process on a port the system picks, which makes the test itself the
    // holder of the "self" port.
    QTcpServer squatter;
    QVERIFY(squatter.listen(QHostAddress::LocalHost, 0));
    QProcess server;
    const int serverPort = RealEngine::freePort();
    server.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    server.start(m_rclone,
        { QStringLiteral("serve"), QStringLiteral("http"), QStringLiteral("--addr=127.0.0.1:%1").arg(serverPort),
            m_dir.path() });
    QProcess sleeper;
    sleeper.start(QStandardPaths::findExecutable(QStringLiteral("sleep")), { QStringLiteral("60") });
    QProcess ended;
    ended.start(QStandardPaths::findExecutable(QStringLiteral("true")), {});
    QVERIFY(ended.waitForStarted());
    // Read while QProcess still knows it: processId() returns 0 once the process has finished, and
    // the "dead" row needs the number the process had.
    const qint64 endedPid = ended.processId();
    QVERIFY(server.waitForStarted() && sleeper.waitForStarted() && ended.waitForFinished());
    // A started process is not yet a listening one, so the port is polled until the http server
    // accepts connections.
    QTRY_VERIFY_WITH_TIMEOUT(listening(serverPort), 10000);

    qint64 pid = 0;
    if (process == QLatin1String("engine"))
        pid = m_engine.pid();
    else if (process == QLatin1String("server"))
        pid = server.processId();
    else if (process == QLatin1String("sleep"))
        pid = sleeper.processId();
    else if (process == QLatin1String("self"))
        pid = QCoreApplication::applicationPid();
    else
        pid = endedPid;

    QString path = m_rclone;
    if (executable == QLatin1String("link")) {
        path = m_dir.filePath(QStringLiteral("rclone-link"));
        // The link name is the same each time and QFile::link fails on an existing name. Removing
        // it deletes the link, not the rclone it points to.
        QFile::remove(path);
        QVERIFY(QFile::link(m_rclone, path));
    } else if (executable == QLatin1String("sleep")) {
        path = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    }

    // Any name other than "engine" and "server" falls through to the squatter's port.
    const int on = port == QLatin1String("engine") ? m_engine.port()
        : port == QLatin1String("server")          ? serverPort
                                                   : int(squatter.serverPort());
    QCOMPARE(engineIdentity::check(pid, path, on).verdict, verdict);

    // Reached only when the verdict matched, since a failed QCOMPARE returns at once; the QProcess
    // destructors then end the children.
    server.kill();
    sleeper.kill();
    server.waitForFinished();
    sleeper.waitForFinished();
}

void TestEngineIdentity::anotherUsersEngineIsNotOurs()
{
    if (geteuid() != 0)
        QSKIP("Starting a process as another user needs root; this run is not root");
    // The program looked up is setpriv, despite the variable's name.
    const QString runuser = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (runuser.isEmpty())
        QSKIP("setpriv (util-linux) is not installed");
    QTemporaryDir home;
    // A temporary directory is private to its owner, here root. The other user has to enter it,
    // read it and write to it, as it becomes that process's home and working directory.
    QFile::setPermissions(home.path(),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::WriteOther
            | QFile::ExeOther);
    const int port = RealEngine::freePort();
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Home, configuration and cache all point into the temporary directory, so the engine run as
    // the other user does not depend on root's files.
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("RCLONE_CONFIG"), home.filePath(QStringLiteral("rclone.conf")));
    env.insert(QStringLiteral("RCLONE_CACHE_DIR"), home.filePath(QStringLiteral("cache")));
    other.setProcessEnvironment(env);
    other.setWorkingDirectory(home.path());
    // Changes the real and effective user and group to 65534 and drops the supplementary groups,
    // then runs rclone with the remaining arguments.
    other.start(runuser,
        { QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"), m_rclone,
            QStringLiteral("rcd"), QStringLiteral("--rc-addr=127.0.0.1:%1").arg(port),
            QStringLiteral("--rc-no-auth") });
    QVERIFY(other.waitForStarted());
    // setpriv execs the engine in its own process.
    QTRY_VERIFY_WITH_TIMEOUT(engineIdentity::executableOf(other.processId()) == m_rclone, 10000);
    // Polled, because the engine may not have opened its port yet when its executable is first
    // seen. Path, command and port all match here, which leaves the user as the only difference.
    QTRY_COMPARE_WITH_TIMEOUT(
        engineIdentity::check(other.processId(), m_rclone, port).verdict, Verdict::otherUser, 10000);
    other.kill();
    other.waitForFinished();
}

QTEST_GUILESS_MAIN(TestEngineIdentity)
#include "tst_engine_identity.moc"
