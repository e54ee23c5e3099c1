#include "util/file_manager_launcher.h"

#include <QTest>

class TestFileManagerLauncher : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void explorerArgument_data();
    void explorerArgument();
    void commandOfThisPlatform();
    void aFileOpensTheFolderThatHoldsIt();
};

void TestFileManagerLauncher::explorerArgument_data()
{
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("argument");
    QTest::newRow("drive root and folder") << "C:/"
                                           << "Users/me"
                                           << "C:\\Users\\me";
    QTest::newRow("drive root alone") << "D:/"
                                      << ""
                                      << "D:\\";
    QTest::newRow("mounted folder") << "C:/mnt/"
                                    << "a b/c.txt"
                                    << "C:\\mnt\\a b\\c.txt";
}

void TestFileManagerLauncher::explorerArgument()
{
    QFETCH(QString, remote);
    QFETCH(QString, path);
    QFETCH(QString, argument);
    QCOMPARE(::explorerArgument(remote, path), argument);
}

void TestFileManagerLauncher::commandOfThisPlatform()
{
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
    QCOMPARE(file.size(), 2);
    QCOMPARE(file.at(0).program, QStringLiteral("dbus-send"));
    QVERIFY(file.at(0).arguments.contains(QStringLiteral("org.freedesktop.FileManager1.ShowItems")));
    // One item: the comma of the name does not split it.
    QVERIFY(file.at(0).arguments.contains(QStringLiteral("array:string:file:///home/me/a%2Cb%20run.sh")));
    QCOMPARE(file.at(1), (FileManagerCommand { "xdg-open", { "/home/me" } }));
#endif
}

QTEST_GUILESS_MAIN(TestFileManagerLauncher)
#include "tst_file_manager_launcher.moc"
