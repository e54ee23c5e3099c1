/*
 * Fixes the rules for dropping file entries on a folder: which target accepts a payload, whether
 * the drop copies or moves, and which folder and label are shown for it. Items are written as
 * short texts, which parse and entry turn into FileItems, so a table row reads as payload, target
 * and verdict. Parents and display names are not part of that notation and are set by hand where a
 * test needs them.
 */
#include "model/drop_rule.h"

#include <QTest>

namespace
{

FileItemPtr entry(const QString &remote, const QString &path, bool isDir = true)
{
    // Without a slash lastIndexOf gives -1, so mid(0) takes the whole path as the name. For "a/b"
    // the slash is at 1 and the name is "b". An empty path gives an empty name.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return FileItem::create(path, isDir, QString(), QString(), path.mid(slash + 1), path, isDir ? -1 : 10, remote);
}

// "box:a/b" or "box:a/b/" (a folder) or "box:a/x.txt|f" (a file).
FileItemPtr parse(const QString &text)
{
    // The first colon splits the text, and nothing after it means the root: "cloud:" gives the
    // remote "cloud" with an empty path.
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    QString path = text.mid(colon + 1);
    const bool file = path.endsWith(QLatin1String("|f"));
    if (file)
        path.chop(2);
    return entry(text.left(colon), path, !file);
}

} // namespace

class TestDropRule : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void checkDropAcceptance_data();
    void checkDropAcceptance();
    void copyOrMove_data();
    void copyOrMove();
    void targetFolderAndLabels();
};

// Within one remote the rows follow a text comparison: a target is refused when its path starts
// with the path of the item's parent, unless the target is a sibling of the item. For "a/b" the
// parent is "a", so "a/c" is accepted as a sibling, while "a" and "a/c/d" are refused.
void TestDropRule::checkDropAcceptance_data()
{
    QTest::addColumn<QStringList>("payload");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("a file is no target") << QStringList { "box:a/x.txt|f" } << "box:b/y.txt|f" << false;
    // The path "a" would be refused on the same remote because it holds the item. A different
    // remote makes the paths irrelevant.
    QTest::newRow("another remote always") << QStringList { "box:a/x.txt|f" } << "cloud:a" << true;
    QTest::newRow("another remote's root") << QStringList { "box:a/b" } << "cloud:" << true;
    QTest::newRow("within the folder that holds it") << QStringList { "box:a/x.txt|f" } << "box:a" << false;
    QTest::newRow("a folder onto itself") << QStringList { "box:a/b" } << "box:a/b" << false;
    QTest::newRow("a sibling folder") << QStringList { "box:a/b" } << "box:a/c" << true;
    QTest::newRow("a folder onto its child") << QStringList { "box:a" } << "box:a/b" << false;
    QTest::newRow("below a sibling, by the prefix test") << QStringList { "box:a/b" } << "box:a/c/d" << false;
    // The parent is "a/b", and "a/bc" starts with these characters although it is another folder.
    // The comparison does not stop at slashes.
    QTest::newRow("a character prefix, not a segment") << QStringList { "box:a/b/x|f" } << "box:a/bc" << false;
    QTest::newRow("an ancestor above the parent") << QStringList { "box:a/b/x|f" } << "box:c" << true;
    QTest::newRow("root item onto a first-level folder") << QStringList { "box:x.txt|f" } << "box:a" << true;
    // The parent of a root item is the empty path, with which every path starts, so only
    // first-level folders, its siblings, are accepted.
    QTest::newRow("root item onto a deeper folder") << QStringList { "box:x.txt|f" } << "box:a/b" << false;
    QTest::newRow("root item onto the root") << QStringList { "box:x.txt|f" } << "box:" << false;
    // "a/b" alone could go to "c", but "c/d" is already there, and one refused item refuses the
    // whole payload.
    QTest::newRow("every item counts") << QStringList { "box:a/b", "box:c/d" } << "box:c" << false;
    QTest::newRow("two siblings onto a third") << QStringList { "box:a/b", "box:a/c" } << "box:a/d" << true;
}

void TestDropRule::checkDropAcceptance()
{
    QFETCH(QStringList, payload);
    QFETCH(QString, target);
    QFETCH(bool, accepted);
    FileItemList items;
    for (const QString &text : payload)
        items.append(parse(text));
    // The pointer returned by parse lives until the end of the full expression, so the reference
    // to the target stays valid during the call.
    QCOMPARE(dropRule::checkDropAcceptance(items, *parse(target)), accepted);
}

// Ctrl reverses the default, which is to move within a remote and to copy between two.
void TestDropRule::copyOrMove_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<bool>("copy");
    QTest::newRow("same remote") << "box"
                                 << "box" << false << false;
    QTest::newRow("same remote, Ctrl") << "box"
                                       << "box" << true << true;
    QTest::newRow("other remote") << "box"
                                  << "cloud" << false << true;
    QTest::newRow("other remote, Ctrl") << "box"
                                        << "cloud" << true << false;
    QTest::newRow("the same drive root") << "/"
                                         << "/" << false << false;
}

void TestDropRule::copyOrMove()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, ctrl);
    QFETCH(bool, copy);
    QCOMPARE(dropRule::isCopy(from, to, ctrl), copy);
}

void TestDropRule::targetFolderAndLabels()
{
    // The "." and ".." rows and the name rows are refused as targets.
    FileItemPtr dot = entry(QStringLiteral("box"), QString());
    // The name is set afterwards because parse derives it from the path. The payload comes from
    // another remote, so the paths cannot be the cause of the refusal, only the name.
    dot->Name = QStringLiteral(".");
    QVERIFY(!dropRule::checkDropAcceptance({ parse(QStringLiteral("cloud:x|f")) }, *dot));

    const FileItemPtr folder = parse(QStringLiteral("box:a"));
    const FileItemPtr file = parse(QStringLiteral("box:a/x.txt|f"));
    file->Parent = folder;
    // A drop on a file goes to the folder that holds it, taken from Parent, while a folder is its
    // own target.
    QCOMPARE(dropRule::targetFolderOf(file), folder);
    QCOMPARE(dropRule::targetFolderOf(folder), folder);

    // The confirmation names a root (no Parent) by its remote, a folder by its name.
    const FileItemPtr root = entry(QStringLiteral("box"), QString());
    root->Name = QStringLiteral("/");
    QCOMPARE(dropRule::confirmationFolderName(*root), QStringLiteral("box"));
    const FileItemPtr inner = parse(QStringLiteral("box:a/b"));
    // With a Parent the item no longer counts as a root, so its name is used, and a DisplayName
    // takes precedence over that.
    inner->Parent = folder;
    QCOMPARE(dropRule::confirmationFolderName(*inner), QStringLiteral("b"));
    inner->DisplayName = QStringLiteral("Bee");
    QCOMPARE(dropRule::confirmationFolderName(*inner), QStringLiteral("Bee"));
    // The label: DisplayName, Name, and the remote for a nameless folder.
    QCOMPARE(dropRule::feedbackLabel(*inner), QStringLiteral("Bee"));
    const FileItemPtr nameless = entry(QStringLiteral("cloud"), QString());
    QCOMPARE(dropRule::feedbackLabel(*nameless), QStringLiteral("cloud"));
}

QTEST_GUILESS_MAIN(TestDropRule)
#include "tst_drop_rule.moc"
