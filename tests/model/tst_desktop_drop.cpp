/*
 * Checks the way from dropped local paths to file entries. locate splits a path into remote,
 * parent path and name, formatModTime writes a time as text, and entriesFor builds the FileItems,
 * either from plain paths or from records that bring their own time and size. The expected
 * locations differ between Windows and other platforms. The entry tests work on real files in a
 * temporary folder and ask locate where that folder lies.
 */
#include "model/desktop_drop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using desktopDrop::Location;

// Makes the optional known to the meta-type system, through which addColumn and QFETCH carry the
// values of a row.
Q_DECLARE_METATYPE(std::optional<Location>)

class TestDesktopDrop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void locate_data();
    void locate();
    void modTimeText_data();
    void modTimeText();
    void entriesOfADrop();
    void dropMetadataWins();
    void nothingUsableGivesNoEntries();
};

void TestDesktopDrop::locate_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<std::optional<Location>>("location");
    // Builds the expected value of a row that must succeed. Rows that must be refused use an empty
    // optional instead.
    const auto at = [](const char *remote, const char *parent, const char *name) {
        return std::optional<Location>(
            Location { QString::fromUtf8(remote), QString::fromUtf8(parent), QString::fromUtf8(name) });
    };
#ifdef Q_OS_WIN
    // The drive with a forward slash becomes the remote. The rest is split at its last separator,
    // and the parent path has forward slashes and none at its start.
    QTest::newRow("file in a folder") << "C:\\Users\\me\\a.txt" << at("C:/", "Users/me", "a.txt");
    QTest::newRow("file in the drive root") << "D:\\a.txt" << at("D:/", "", "a.txt");
    QTest::newRow("folder") << "C:\\Users\\me" << at("C:/", "Users", "me");
    QTest::newRow("forward slashes") << "E:/x/y.bin" << at("E:/", "x", "y.bin");
    // A share has no drive letter to serve as remote, so it is refused just like a relative path.
    QTest::newRow("network share") << "\\\\server\\share\\x" << std::optional<Location>();
    QTest::newRow("relative") << "a\\b" << std::optional<Location>();
#else
    QTest::newRow("file in a folder") << "/home/me/a.txt" << at("/", "home/me", "a.txt");
    // The parent of an item in the root is the empty text, not "/", because the remote already
    // stands for the root.
    QTest::newRow("file in the root") << "/a.txt" << at("/", "", "a.txt");
    QTest::newRow("folder") << "/home/me" << at("/", "home", "me");
    // Outside Windows a backslash is an ordinary character, so the name stays a\b and is not
    // split.
    QTest::newRow("backslash is part of a name") << "/tmp/a\\b" << at("/", "tmp", "a\\b");
    QTest::newRow("spaces and colons") << "/my files/C:/x y" << at("/", "my files/C:", "x y");
    QTest::newRow("relative") << "home/me" << std::optional<Location>();
    // Without a leading slash this counts as a relative path on these platforms.
    QTest::newRow("drive form is not a path here") << "C:\\Users\\me" << std::optional<Location>();
#endif
    QTest::newRow("empty") << QString() << std::optional<Location>();
}

void TestDesktopDrop::locate()
{
    QFETCH(QString, path);
    QFETCH(std::optional<Location>, location);
    const std::optional<Location> found = desktopDrop::locate(path);
    // A failed QCOMPARE leaves the function, so past this line both optionals are filled or both
    // are empty, and testing found alone is enough before reading location.
    QCOMPARE(found.has_value(), location.has_value());
    if (found) {
        QCOMPARE(found->remote, location->remote);
        QCOMPARE(found->parentPath, location->parentPath);
        QCOMPARE(found->name, location->name);
    }
}

void TestDesktopDrop::modTimeText_data()
{
    QTest::addColumn<int>("microseconds");
    QTest::addColumn<QString>("text");
    // Without microseconds the fraction has three digits, so 12 ms gives ".012". Otherwise three
    // more digits follow, padded with zeros: 7 gives ".012007".
    QTest::newRow("milliseconds only") << 0 << "2024-03-05 07:08:09.012";
    QTest::newRow("with microseconds") << 345 << "2024-03-05 07:08:09.012345";
    QTest::newRow("leading zeros of microseconds") << 7 << "2024-03-05 07:08:09.012007";
}

void TestDesktopDrop::modTimeText()
{
    QFETCH(int, microseconds);
    QFETCH(QString, text);
    // QDateTime resolves no finer than milliseconds, which is why the microseconds travel as a
    // separate argument.
    const QDateTime time(QDate(2024, 3, 5), QTime(7, 8, 9, 12), Qt::LocalTime);
    QCOMPARE(desktopDrop::formatModTime(time, microseconds), text);
}

void TestDesktopDrop::entriesOfADrop()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString filePath = dir.filePath(QStringLiteral("notes.txt"));
    {
        // The inner scope closes the file, so the five bytes are on disk before the time is set.
        QFile f(filePath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("12345");
    }
    const QDateTime stamp(QDate(2023, 6, 7), QTime(8, 9, 10, 250), Qt::LocalTime);
    {
        // The file is opened a second time because setFileTime needs an open file, and nothing is
        // written afterwards that would move the time away from the stamp.
        QFile f(filePath);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    const QString linkPath = dir.filePath(QStringLiteral("link"));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("sub")), linkPath));

    // The paths are given in the platform's own notation, as locate expects them in its rows.
    // Their order decides which entry each index below refers to.
    const QStringList paths = { QDir::toNativeSeparators(filePath),
        QDir::toNativeSeparators(dir.filePath(QStringLiteral("sub"))), QDir::toNativeSeparators(linkPath) };
    const FileItemList entries = desktopDrop::entriesFor(paths);
    QCOMPARE(entries.size(), 3);

    const Location where = *desktopDrop::locate(QDir::toNativeSeparators(filePath));
    // The parent is a nameless folder entry that carries only the location of the dropped items:
    // the remote, the parent path and -1 for an unknown size.
    const FileItemPtr parent = entries[0]->Parent;
    QVERIFY(parent);
    QVERIFY(parent->IsDir);
    QCOMPARE(parent->Name, QString());
    QCOMPARE(parent->Path, where.parentPath);
    QCOMPARE(parent->Size, -1);
    QCOMPARE(parent->Remote, std::optional<QString>(where.remote));

    const FileItem &file = *entries[0];
    QVERIFY(!file.IsDir);
    QCOMPARE(file.Name, QStringLiteral("notes.txt"));
    QCOMPARE(file.Path, where.parentPath + QStringLiteral("/notes.txt"));
    QCOMPARE(file.ID, std::optional<QString>(file.Path));
    QCOMPARE(file.Size, 5);
    QCOMPARE(file.ModTime.toString(), QStringLiteral("2023-06-07 08:09:10.250"));
    QCOMPARE(file.MimeType.text(), QString());
    QCOMPARE(file.Remote, std::optional<QString>(where.remote));

    const FileItem &folder = *entries[1];
    QVERIFY(folder.IsDir);
    QCOMPARE(folder.Name, QStringLiteral("sub"));
    // The time of a folder stays empty and its size is 0, although the folder exists on disk and
    // has a time.
    QCOMPARE(folder.ModTime.toString(), QString());
    QCOMPARE(folder.Size, 0);
    // FileItemPtr compares by identity, so this demands one parent object shared by the entries,
    // not two with the same content.
    QCOMPARE(folder.Parent, parent);

    // A link to a folder is a folder.
    QVERIFY(entries[2]->IsDir);
    QCOMPARE(entries[2]->Name, QStringLiteral("link"));
}

void TestDesktopDrop::dropMetadataWins()
{
    QTemporaryDir dir;
    const QString filePath = dir.filePath(QStringLiteral("a.bin"));
    {
        QFile f(filePath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Two bytes on disk against the 4096 given with the drop, and a time of now against one in
        // 2020, so the result shows which source was used.
        f.write("xy");
    }
    const QDateTime modified(QDate(2020, 1, 2), QTime(3, 4, 5, 6), Qt::LocalTime);
    const FileItemList entries = desktopDrop::entriesFor(
        QList<desktopDrop::DroppedPath> { { QDir::toNativeSeparators(filePath), modified, qint64(4096) } });
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0]->Size, 4096);
    QCOMPARE(entries[0]->ModTime.toString(), QStringLiteral("2020-01-02 03:04:05.006"));
}

void TestDesktopDrop::nothingUsableGivesNoEntries()
{
    // A path that locate cannot place gives no entry and no error, so callers have to cope with an
    // empty list even when something was dropped.
    QVERIFY(desktopDrop::entriesFor(QStringList { QStringLiteral("relative/path") }).isEmpty());
    QVERIFY(desktopDrop::entriesFor(QStringList {}).isEmpty());
}

QTEST_GUILESS_MAIN(TestDesktopDrop)
#include "tst_desktop_drop.moc"
