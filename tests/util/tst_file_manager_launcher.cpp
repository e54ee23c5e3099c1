#include "util/file_manager_launcher.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

class TestFileManagerLauncher : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void explorerArgument_data();
    void explorerArgument();
    void commandOfThisPlatform();
    void aFileOpensTheFolderThatHoldsIt();
    void noFileManagerIsTold_data();
    void noFileManagerIsTold();
};

void TestFileManagerLauncher::explorerArgument_data()
{
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("argument");
    QTest::newRow("drive root and folder") << "C:/"
                                           << "Users/me"
                                           << "C:\\Users\\me";
    // The closing backslash stays, since "D:" alone means the current folder of that drive.
    QTest::newRow("drive root alone") << "D:/"
                                      << ""
                                      << "D:\\";
    // The space is neither quoted nor escaped, because the text is one argument.
    QTest::newRow("mounted folder") << "C:/mnt/"
                                    << "a b/c.txt"
                                    << "C:\\mnt\\a b\\c.txt";
}

void TestFileManagerLauncher::explorerArgument()
{
    QFETCH(QString, remote);
    QFETCH(QString, path);
    QFETCH(QString, argument);
    // The leading colons reach the free function past the slot of the same name.
    QCOMPARE(::explorerArgument(remote, path), argument);
}

void TestFileManagerLauncher::commandOfThisPlatform()
{
    // The semicolon would end a command in a shell; here it stays part of a single argument in a
    // list.
    const FileManagerCommand command = fileManagerCommand(QStringLiteral("/"), QStringLiteral("home/me/a;b"));
#if defined(Q_OS_WIN)
    QCOMPARE(command, (FileManagerCommand { "explorer", { "\\home\\me\\a;b" } }));
#elif defined(Q_OS_MACOS)
    QCOMPARE(command, (FileManagerCommand { "open", { "/home/me/a;b" } }));
#else
    QCOMPARE(command, (FileManagerCommand { "xdg-open", { "/home/me/a;b" } }));
#endif
}

void TestFileManagerLauncher::aFileOpensTheFolderThatHoldsIt()
{
    // A folder opens as itself; a file is never handed to the opener, which would open or
    // run it: its folder opens, the file selected where the platform can.
    QCOMPARE(fileManagerCommands(QStringLiteral("/"), QStringLiteral("home/me/docs"), true),
        QList<FileManagerCommand> { fileManagerCommand(QStringLiteral("/"), QStringLiteral("home/me/docs")) });
    const QList<FileManagerCommand> file
        = fileManagerCommands(QStringLiteral("/"), QStringLiteral("home/me/a,b run.sh"), false);
#if defined(Q_OS_WIN)
    QCOMPARE(file, (QList<FileManagerCommand> { { "explorer", { "/select,\\home\\me\\a,b run.sh" } } }));
#elif defined(Q_OS_MACOS)
    QCOMPARE(file, (QList<FileManagerCommand> { { "open", { "-R", "/home/me/a,b run.sh" } } }));
#else
    // The commands are checked piece by piece, so the other arguments of dbus-send are left open.
    QCOMPARE(file.size(), 2);
    QCOMPARE(file.at(0).program, QStringLiteral("dbus-send"));
    QVERIFY(file.at(0).arguments.contains(QStringLiteral("org.freedesktop.FileManager1.ShowItems")));
    // One item: the comma of the name does not split it.
    QVERIFY(file.at(0).arguments.contains(QStringLiteral("array:string:file:///home/me/a%2Cb%20run.sh")));
    QCOMPARE(file.at(1), (FileManagerCommand { "xdg-open", { "/home/me" } }));
#endif
}

void TestFileManagerLauncher::noFileManagerIsTold_data()
{
    QTest::addColumn<bool>("isDir");
    QTest::addColumn<bool>("openerInstalled");
    QTest::newRow("a folder, no opener") << true << false;
    QTest::newRow("a file, no opener") << false << false;
    QTest::newRow("a folder, an opener") << true << true;
}

void TestFileManagerLauncher::noFileManagerIsTold()
{
#ifdef Q_OS_WIN
    QSKIP("Windows always has its explorer");
#endif
    QFETCH(bool, isDir);
    QFETCH(bool, openerInstalled);
    // The only programs found are those of a folder of the test's own.
    QTemporaryDir bin;
    const QByteArray path = qgetenv("PATH");
    // A failing check returns from the function at once; the guard puts PATH back on that way out
    // too.
    const auto restore = qScopeGuard([path] { qputenv("PATH", path); });
    // PATH is replaced, not extended, or an opener installed on the machine could be found.
    qputenv("PATH", bin.path().toLocal8Bit());
    const QString seen = bin.filePath(QStringLiteral("opened"));
    if (openerInstalled) {
        // Linux looks for the first name and macOS for the second.
        for (const char *name : { "xdg-open", "open" }) {
            QFile opener(bin.filePath(QLatin1String(name)));
            QVERIFY(opener.open(QIODevice::WriteOnly));
            // The script works under the changed PATH because its shell has a full path and echo
            // is built into it.
            opener.write(QStringLiteral("#!/bin/sh\necho \"$1\" > %1\n").arg(seen).toUtf8());
            // Closed before use: the text must be on disk, and Linux refuses to run a file still
            // open for writing.
            opener.close();
            opener.setPermissions(opener.permissions() | QFileDevice::ExeOwner);
        }
    }
    int told = 0;
    openInFileManager(QStringLiteral("/"), QStringLiteral("tmp/a folder/x.txt"), isDir, [&told] { ++told; });
    if (openerInstalled) {
        QTRY_VERIFY(QFile::exists(seen));
        // That no call comes cannot be waited for, so the test gives a late one another 100 ms to
        // show up.
        QTest::qWait(100);
        QCOMPARE(told, 0);
    } else {
        // The wait runs the event loop, so the callback may come during the call or after it.
        QTRY_COMPARE(told, 1);
    }
}

QTEST_GUILESS_MAIN(TestFileManagerLauncher)
#include "tst_file_manager_launcher.moc"
