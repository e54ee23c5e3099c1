#include "util/file_manager_launcher.h"

#include <QTest>

class TestFileManagerLauncher : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void explorerArgument_data();
    void explorerArgument();
    void commandOfThisPlatform();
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
    QCOMPARE(command, (FileManagerCommand {"explorer", {"\\home\\me\\a;b"}}));
#elif defined(Q_OS_MACOS)
    QCOMPARE(command, (FileManagerCommand {"open", {"/home/me/a;b"}}));
#else
    QCOMPARE(command, (FileManagerCommand {"xdg-open", {"/home/me/a;b"}}));
#endif
}

QTEST_GUILESS_MAIN(TestFileManagerLauncher)
#include "tst_file_manager_launcher.moc"
