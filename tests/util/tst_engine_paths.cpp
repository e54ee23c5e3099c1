// The path rules between panes and engine arguments, pane locations and the drive listing.
#include "controller/sync_items_info.h"
#include "model/windows_drive.h"
#include "util/engine_paths.h"

#include <QTest>

#include <stdexcept>

using namespace enginePaths;

// Qt Test runs a slot once for each row that the slot of the same name with `_data` adds. QFETCH
// finds a column by its name and needs its exact type, so a column and its fetch must change
// together. `smallRules` and `setSyncInfo` have no rows and run once.
class TestEnginePaths : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void isLocalFs_data();
    void isLocalFs();
    void getFsPath_data();
    void getFsPath();
    void makeFsString_data();
    void makeFsString();
    void getParentPath_data();
    void getParentPath();
    void removePrefix_data();
    void removePrefix();
    void pathsBelowAFolder_data();
    void pathsBelowAFolder();
    void smallRules();
    void setSyncInfo();
    void driveListing_data();
    void driveListing();
};

void TestEnginePaths::isLocalFs_data()
{
    // The optional type lets the rows tell a missing remote from an empty one; neither is expected
    // to be local.
    QTest::addColumn<std::optional<QString>>("remote");
    QTest::addColumn<bool>("local");
    QTest::newRow("/") << std::optional<QString>("/") << true;
    QTest::newRow("C:/") << std::optional<QString>("C:/") << true;
    QTest::newRow("z:/") << std::optional<QString>("z:/") << true;
    // A drive root needs letter, colon and slash and nothing after them, so "C:" is too short and
    // "C:/x" too long.
    QTest::newRow("C:") << std::optional<QString>("C:") << false;
    QTest::newRow("C:/x") << std::optional<QString>("C:/x") << false;
    QTest::newRow("gdrive") << std::optional<QString>("gdrive") << false;
    QTest::newRow("empty") << std::optional<QString>("") << false;
    QTest::newRow("no value") << std::optional<QString>() << false;
}

void TestEnginePaths::isLocalFs()
{
    QFETCH(std::optional<QString>, remote);
    QFETCH(bool, local);
    // The namespace is spelled out because, inside the class, the plain name would find the test
    // slot, which takes no arguments. The other slots that share a name with the function they
    // test do the same.
    QCOMPARE(enginePaths::isLocalFs(remote), local);
}

void TestEnginePaths::getFsPath_data()
{
    QTest::addColumn<QString>("os");
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fs");
    QTest::addColumn<QString>("rest");
    QTest::newRow("remote gets a colon") << "linux"
                                         << "gdrive"
                                         << "/a/b"
                                         << "gdrive:"
                                         << "a/b";
    QTest::newRow("remote with colon kept") << "linux"
                                            << "gdrive:"
                                            << "a"
                                            << "gdrive:"
                                            << "a";
    QTest::newRow("local root on linux") << "linux"
                                         << "/"
                                         << "/home/u"
                                         << "/"
                                         << "home/u";
    // A drive at the start of the path takes the place of the remote: "/" with "C:/x" splits into
    // "C:/" and "x".
    QTest::newRow("drive in the path on windows") << "windows"
                                                  << "/"
                                                  << "C:/x"
                                                  << "C:/"
                                                  << "x";
    // The path's drive wins even over another drive given as the remote, so D: replaces C: here.
    QTest::newRow("drive root on windows") << "windows"
                                           << "C:/"
                                           << "D:/data/f"
                                           << "D:/"
                                           << "data/f";
    // The system is passed in as text, so both sets of rules are tested on any machine. On linux
    // "C:/x" is an ordinary relative name and stays whole.
    QTest::newRow("drive path on linux stays") << "linux"
                                               << "/"
                                               << "C:/x"
                                               << "/"
                                               << "C:/x";
    // Without the slash after the colon the path does not count as naming a drive, so the remote
    // stays "/" and "C:" is passed on as the rest.
    QTest::newRow("bare drive on windows") << "windows"
                                           << "/"
                                           << "C:"
                                           << "/"
                                           << "C:";
    // Removing all leading slashes would give "a" here; the rule takes off one, so "//a" keeps its
    // second slash.
    QTest::newRow("only one slash removed") << "linux"
                                            << "gdrive"
                                            << "//a"
                                            << "gdrive:"
                                            << "/a";
    QTest::newRow("empty path") << "linux"
                                << "s3"
                                << ""
                                << "s3:"
                                << "";
}

void TestEnginePaths::getFsPath()
{
    QFETCH(QString, os);
    QFETCH(QString, remote);
    QFETCH(QString, path);
    QFETCH(QString, fs);
    QFETCH(QString, rest);
    // The pair holds the file system first and the path inside it second.
    const auto got = enginePaths::getFsPath(remote, path, os);
    QCOMPARE(got.first, fs);
    QCOMPARE(got.second, rest);
}

void TestEnginePaths::makeFsString_data()
{
    QTest::addColumn<QString>("os");
    QTest::addColumn<QStringList>("roots");
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fs");
    QTest::addColumn<bool>("local");
    QTest::newRow("drive on windows") << "windows" << QStringList { "C:/", "D:/" } << "C:/"
                                      << "/data"
                                      << "C:/data" << true;
    QTest::newRow("root on linux") << "linux" << QStringList { "/" } << "/"
                                   << "/home/u"
                                   << "/home/u" << true;
    QTest::newRow("remote") << "linux" << QStringList { "/" } << "gdrive"
                            << "Photos"
                            << "gdrive:Photos" << false;
    // A saved job's "/Photos" is the folder the explorer shows under the remote, not the
    // server's root folder.
    QTest::newRow("remote, saved with a leading slash") << "linux" << QStringList { "/" } << "sftp"
                                                        << "/Photos"
                                                        << "sftp:Photos" << false;
    // The path is only the slash that gets dropped, which leaves the bare "sftp:".
    QTest::newRow("remote's root") << "linux" << QStringList { "/" } << "sftp"
                                   << "/"
                                   << "sftp:" << false;
    // A root need not be "/" or a drive: a mount point in the list is local too, and its closing
    // slash joins it to "x".
    QTest::newRow("mount point on linux") << "linux" << QStringList { "/", "/mnt/g/" } << "/mnt/g/"
                                          << "x"
                                          << "/mnt/g/x" << true;
    // The same remote and path as in the first row, but with no roots listed. The list decides
    // here, not the look of the name, so "C:/" gets a colon like any remote and the result is not
    // local.
    QTest::newRow("not in the roots") << "windows" << QStringList {} << "C:/"
                                      << "/data"
                                      << "C:/:data" << false;
}

void TestEnginePaths::makeFsString()
{
    QFETCH(QString, os);
    QFETCH(QStringList, roots);
    QFETCH(QString, remote);
    QFETCH(QString, path);
    QFETCH(QString, fs);
    QFETCH(bool, local);
    const auto got = enginePaths::makeFsString(remote, path, os, roots);
    QCOMPARE(got.first, fs);
    QCOMPARE(got.second, local);
}

void TestEnginePaths::getParentPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("parent");
    QTest::newRow("a/b/c") << "a/b/c"
                           << "a/b";
    QTest::newRow("a") << "a"
                       << "";
    // The parent of a top entry is the empty string, with or without a leading slash; it is never
    // "/".
    QTest::newRow("/a") << "/a"
                        << "";
    QTest::newRow("/a/b") << "/a/b"
                          << "/a";
    // The closing slash does not count as a separator before an empty last name, otherwise the
    // parent would be "a/b".
    QTest::newRow("trailing slash") << "a/b/"
                                    << "a";
    QTest::newRow("/") << "/"
                       << "";
    QTest::newRow("empty") << ""
                           << "";
    // The whole run of slashes goes; cutting at the last one alone would leave "a/".
    QTest::newRow("double slash") << "a//b"
                                  << "a";
}

void TestEnginePaths::getParentPath()
{
    QFETCH(QString, path);
    QFETCH(QString, parent);
    QCOMPARE(enginePaths::getParentPath(path), parent);
}

void TestEnginePaths::removePrefix_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("result");
    // The part of the prefix up to its colon is ignored, so "Backup" is what is taken off the
    // name, together with the slash after it.
    QTest::newRow("inside") << "gdrive:Backup"
                            << "Backup/x/y.txt"
                            << "x/y.txt";
    // A name that does not lie under the prefix comes back unchanged rather than as an error.
    QTest::newRow("outside") << "gdrive:Backup"
                             << "Other/y.txt"
                             << "Other/y.txt";
    QTest::newRow("root of the remote") << "gdrive:"
                                        << "a/b"
                                        << "a/b";
    // With no colon the whole prefix is compared with the name.
    QTest::newRow("no colon") << "/tmp/x"
                              << "/tmp/x/f"
                              << "f";
    // The cut is at the first colon, which leaves "b:c" to match. A cut at the last one would
    // leave "c", and "b:c/d" would not match.
    QTest::newRow("only the first colon") << "s3:b:c"
                                          << "b:c/d"
                                          << "d";
}

void TestEnginePaths::removePrefix()
{
    QFETCH(QString, prefix);
    QFETCH(QString, name);
    QFETCH(QString, result);
    QCOMPARE(enginePaths::removePrefix(prefix, name), result);
}

// By whole segments; a walk down the tree steps only to paths strictly below.
void TestEnginePaths::pathsBelowAFolder_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("atOrBelow");
    QTest::addColumn<bool>("below");
    // A folder is at itself but not below itself; this row and the one for the root are where the
    // two functions differ.
    QTest::newRow("itself") << "a/b"
                            << "a/b" << true << false;
    QTest::newRow("child") << "a/b/c"
                           << "a/b" << true << true;
    QTest::newRow("deeper") << "a/b/c/d"
                            << "a" << true << true;
    // "a/bc" starts with the text "a/b", so a plain prefix test would wrongly accept it; the match
    // has to end at a slash or at the end of the path.
    QTest::newRow("sibling with the same start") << "a/bc"
                                                 << "a/b" << false << false;
    QTest::newRow("parent") << "a"
                            << "a/b" << false << false;
    // The empty string stands for the root. It has no closing segment to match, so "a" has to
    // count as below it without a slash in between.
    QTest::newRow("root holds every path") << "a"
                                           << "" << true << true;
    QTest::newRow("root itself") << ""
                                 << "" << true << false;
    QTest::newRow("root is below nothing") << ""
                                           << "a" << false << false;
}

void TestEnginePaths::pathsBelowAFolder()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(bool, atOrBelow);
    QFETCH(bool, below);
    QCOMPARE(enginePaths::isAtOrBelow(path, folder), atOrBelow);
    QCOMPARE(enginePaths::isBelow(path, folder), below);
}

void TestEnginePaths::smallRules()
{
    QCOMPARE(addLeadingSlash("a/b"), QStringLiteral("/a/b"));
    QCOMPARE(addLeadingSlash("/a"), QStringLiteral("/a"));
    QCOMPARE(addLeadingSlash(""), QStringLiteral("/"));
    QCOMPARE(deleteColonInString("gdrive:"), QStringLiteral("gdrive"));
    // Only a colon at the end is removed; one inside the name stays.
    QCOMPARE(deleteColonInString("a:b"), QStringLiteral("a:b"));
    // A null QString compares equal to an empty one, so either result passes.
    QCOMPARE(deleteColonInString(""), QString());
    // The folder depends on the machine and the user, so the test only asks that there is one.
    QVERIFY(!getDefaultLogFolderPath().isEmpty());
}

void TestEnginePaths::setSyncInfo()
{
    // The instance is shared by the whole process, so what is set here stays set after this test.
    // The check below for an empty `localSyncInfo` relies on no earlier test having filled it.
    SyncItemsInfo &info = SyncItemsInfo::instance();
    QCOMPARE(info.viewCount, 2);
    // The roots are set before the calls that follow, which expect "/" to count as local and
    // "gdrive" not to.
    info.localRoots = { "/" };
    info.setSyncInfo(1, "gdrive", "Photos");
    // The parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(info.panels[1], (SyncInfo { "gdrive", "Photos" }));
    // Setting a remote in a pane leaves the local location alone.
    QCOMPARE(info.localSyncInfo, SyncInfo {});
    // A local location is stored a second time in `localSyncInfo`.
    info.setSyncInfo(0, "/", "home/u");
    QCOMPARE(info.localSyncInfo, (SyncInfo { "/", "home/u" }));
    // Kept to show that a refused index changes nothing: the range check has to come before the
    // first write, for the panels as well as for the local location.
    const auto before = info.panels;
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, info.setSyncInfo(3, "x", "y"));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, info.setSyncInfo(-1, "x", "y"));
    QCOMPARE(info.panels, before);
    QCOMPARE(info.localSyncInfo, (SyncInfo { "/", "home/u" }));
}

// The first line with text is the header and is skipped whatever it says. In the lines after it
// the second field is the drive and the third the free space in bytes, so "PC,C:,104857600" gives
// "C:" with 104857600, and "PC,D:," gives "D:" with no value.
void TestEnginePaths::driveListing_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QList<WindowsDrive>>("drives");
    // wmic writes CRLF line ends and a blank first line before the header.
    QTest::newRow("wmic csv") << "\r\r\nNode,Caption,FreeSpace\r\r\nPC,C:,104857600\r\r\nPC,D:,\r\r\n"
                              << QList<WindowsDrive> { { "C:", 104857600 }, { "D:", std::nullopt } };
    QTest::newRow("header only") << "Node,Caption,FreeSpace\n" << QList<WindowsDrive> {};
    QTest::newRow("empty") << "" << QList<WindowsDrive> {};
    // Text that is no number gives no value, not zero, so an unknown size stays distinct from a
    // full drive.
    QTest::newRow("free space no number") << "h\nPC,E:,lots\n" << QList<WindowsDrive> { { "E:", std::nullopt } };
    // A line with too few fields still makes an entry, with an empty drive name and no free space.
    QTest::newRow("short line") << "h\nPC\n" << QList<WindowsDrive> { { "", std::nullopt } };
}

void TestEnginePaths::driveListing()
{
    QFETCH(QString, output);
    QFETCH(QList<WindowsDrive>, drives);
    QCOMPARE(WindowsDrive::parseListing(output), drives);
    // `first()` must not be called on an empty list, so the rows without drives stop here. The
    // expected text comes from the row, and the rows for E: and for the short line reach the
    // "null" form.
    if (!drives.isEmpty())
        QCOMPARE(drives.first().toString(),
            "DriveLetter: " + drives.first().drive
                + ", FreeSpace: " + (drives.first().freeSpace ? QString::number(*drives.first().freeSpace) : "null"));
}

// This makes a main function with a core application only, so no display is needed. The moc file
// is included after it because the Q_OBJECT class lives in a source file.
QTEST_GUILESS_MAIN(TestEnginePaths)
#include "tst_engine_paths.moc"
