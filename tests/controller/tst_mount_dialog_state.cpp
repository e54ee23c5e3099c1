// The mount dialog's values and what its Mount button sends, for each kind of engine host.
#include "controller/mount_dialog_state.h"
#include "controller/mount_plan.h"
#include "util/json.h"

#include <QTest>

namespace
{

// Builds the engine defaults that the dialog starts from. The cache mode is "off" here while the
// dialog must open with "writes", so a test can tell a copied value from one the dialog sets
// itself.
MountOptions defaults()
{
    MountOptions options;
    options.mount.volumeName = QStringLiteral("vol");
    options.mount.allowOther = true;
    options.vfs.cacheMode = QStringLiteral("off");
    options.vfs.cacheMaxSize = -1;
    // Durations are in nanoseconds: 3600000000000 is one hour, and the 300000000000 below is the
    // five minutes that hints_data() expects to see as "5.00 m".
    options.vfs.cacheMaxAge = 3600000000000;
    options.vfs.dirCacheTime = 300000000000;
    // Permissions are decimal forms of octal modes: 511 is 0777 and 420 is 0644. The dialog's
    // fields show the decimal form, so the tables below compare with "511".
    options.vfs.dirPerms = 511;
    options.vfs.filePerms = 420;
    // The order counts: "mount" comes first and is the type the dialog must start with.
    options.mountTypes = { QStringLiteral("mount"), QStringLiteral("mount2") };
    return options;
}

// Builds a state as it is when the dialog has just opened. Without a location both the remote and
// the path are empty.
MountDialogState stateFor(const QString &os, bool embedded, const SyncInfo &location = {})
{
    // The one flag fills both of the host's last two fields, so the tests cover just the hosts
    // where the two agree.
    MountDialogState state(MountEngineHost { os, embedded, embedded }, defaults(),
        { RemoteItem(QStringLiteral("gdrive"), QStringLiteral("drive")) }, { QStringLiteral("/") });
    // The user name and the home folder differ in form on purpose: an embedded macOS host must
    // open at "Users/ann", which has to come from the name, and an embedded Linux host at
    // "/home/ann", the home as given.
    state.setInitialValues(location, QStringLiteral("ann"), QStringLiteral("/home/ann"));
    return state;
}

// Returns the keys in the order the object yields them. The lists compared with it are not
// alphabetical, so the checks hold only while Json keeps the order of insertion.
QStringList keys(const Json &object)
{
    QStringList out;
    for (auto it = object.begin(); it != object.end(); ++it)
        out.append(QString::fromStdString(it.key()));
    return out;
}

} // namespace

// A slot with a _data twin runs once for each row of that table. QFETCH finds a column by its name
// and type, so a column renamed or retyped in one of the two must change in the other.
class TestMountDialogState : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void copiesTheDefaults();
    void initialValuesByHost_data();
    void initialValuesByHost();
    void fsOfTheLocation_data();
    void fsOfTheLocation();
    void windowsLetters();
    void windowsLocalFolder_data();
    void windowsLocalFolder();
    void requestBodiesByHost();
    void refusals_data();
    void refusals();
    void hints_data();
    void hints();
};

// Builds the state directly, without setInitialValues(), so the values seen are the constructor's
// own. Editing the fields afterwards must leave the options it was made from unchanged.
void TestMountDialogState::copiesTheDefaults()
{
    const MountOptions shared = defaults();
    MountDialogState state(MountEngineHost { QStringLiteral("linux"), true, true }, shared, {}, {});
    QCOMPARE(state.mountOptions.mountType, QStringLiteral("mount"));
    QCOMPARE(state.mountOptions.cacheMode, QStringLiteral("writes")); // whatever the engine's default
    // Numbers are held as text while they are edited and are turned back into numbers only in the
    // plan, which is why a field can hold something that is no number.
    QCOMPARE(state.mountOptions.vfs.cacheMaxAgeController, QStringLiteral("3600000000000"));
    state.mountOptions.vfs.cacheMaxAgeController = QStringLiteral("1");
    state.mountOptions.mount.volumeNameController = QStringLiteral("typed");
    QCOMPARE(shared.vfs.cacheMaxAge, 3600000000000);
    QCOMPARE(shared.mount.volumeName, QStringLiteral("vol"));
    // Drive letters belong to Windows hosts alone; there the same list starts with 27 entries.
    QVERIFY(state.letters.isEmpty());
}

// All rows open on the same location, "gdrive:" with "Photos", so the differences come from the
// host. Being embedded decides whether a target path is filled in on Linux and macOS, and the
// system decides the folder name and the target choice.
void TestMountDialogState::initialValuesByHost_data()
{
    QTest::addColumn<QString>("os");
    QTest::addColumn<bool>("embedded");
    QTest::addColumn<QString>("targetPath");
    QTest::addColumn<QString>("folderName");
    QTest::addColumn<QString>("dirPerms");
    QTest::addColumn<QString>("targetChoice");
    QTest::newRow("embedded Linux: the user's home") << "linux" << true << "/home/ann"
                                                     << ""
                                                     << "511"
                                                     << "";
    QTest::newRow("external Linux") << "linux" << false << ""
                                    << ""
                                    << "511"
                                    << "";
    // The path has no leading "/" here, unlike the Linux one, and the folder name keeps the
    // remote's colon.
    QTest::newRow("embedded macOS") << "macos" << true << "Users/ann"
                                    << "gdrive:"
                                    << "511"
                                    << "";
    QTest::newRow("external macOS") << "macos" << false << ""
                                    << "gdrive:"
                                    << "511"
                                    << "";
    // With "Auto:" the mount goes to a drive letter, so neither a path nor a folder name is filled
    // in, even though the host is embedded.
    QTest::newRow("Windows") << "windows" << true << ""
                             << ""
                             << "511"
                             << "Auto:";
}

void TestMountDialogState::initialValuesByHost()
{
    QFETCH(QString, os);
    QFETCH(bool, embedded);
    QFETCH(QString, targetPath);
    QFETCH(QString, folderName);
    QFETCH(QString, dirPerms);
    QFETCH(QString, targetChoice);
    const MountDialogState state = stateFor(os, embedded, { QStringLiteral("gdrive:"), QStringLiteral("Photos") });
    // The location came in as "gdrive:", but the selected remote is the bare name, as it stands in
    // the list of remotes.
    QCOMPARE(state.selectedRemote.value_or(QString()), QStringLiteral("gdrive"));
    // The folder exactly as the explorer lists it.
    QCOMPARE(state.remotePath, QStringLiteral("Photos"));
    QCOMPARE(state.targetPath, targetPath);
    QCOMPARE(state.mountFolderName, folderName);
    QCOMPARE(state.mountOptions.vfs.dirPermsController, dirPerms);
    QCOMPARE(state.targetChoice, targetChoice);
    // 438 is octal 0666, wider than the 0644 of defaults(), so on macOS the dialog must replace
    // the file permissions it was given. The directory permissions stay at 511 on every host in
    // the table.
    if (os == QLatin1String("macos"))
        QCOMPARE(state.mountOptions.vfs.filePermsController, QStringLiteral("438"));
}

// Each row joins a remote and a path into one string. A remote becomes its name, exactly one colon
// and the path; a local root is put straight in front of the path with no colon.
void TestMountDialogState::fsOfTheLocation_data()
{
    QTest::addColumn<QString>("os");
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fs");
    // No leading "/": on SFTP and every backend with a login home or base folder,
    // "sftp:/Photos" is another folder than the "Photos" the explorer shows.
    QTest::newRow("remote with its colon") << "linux"
                                           << "gdrive:"
                                           << "Photos"
                                           << "gdrive:Photos";
    // The remote may come with or without its colon; here it is added, and the empty path leaves
    // nothing after it.
    QTest::newRow("remote root") << "linux"
                                 << "gdrive"
                                 << ""
                                 << "gdrive:";
    QTest::newRow("sftp subfolder") << "linux"
                                    << "my sftp"
                                    << "up200/2024"
                                    << "my sftp:up200/2024";
    QTest::newRow("a typed leading slash") << "linux"
                                           << "my sftp"
                                           << "/up200"
                                           << "my sftp:up200";
    // The root already ends in "/", so "/" and "home/ann/docs" give "/home/ann/docs" with a single
    // slash at the front.
    QTest::newRow("local root on Linux") << "linux"
                                         << "/"
                                         << "home/ann/docs"
                                         << "/home/ann/docs";
    QTest::newRow("drive root on Windows") << "windows"
                                           << "C:/"
                                           << "Users"
                                           << "C:/Users";
}

void TestMountDialogState::fsOfTheLocation()
{
    QFETCH(QString, os);
    QFETCH(QString, remote);
    QFETCH(QString, path);
    QFETCH(QString, fs);
    const MountDialogState state = stateFor(os, false, { remote, path });
    // The argument names the local roots. "/" and "C:/" are the two remotes in the table that must
    // be joined as folders rather than as names with a colon.
    QCOMPARE(state.fs({ QStringLiteral("/"), QStringLiteral("C:/") }), fs);
}

// Takes one state through three stages: no drives known yet, two drives known, and every letter in
// use. The steps build on each other, so their order matters.
void TestMountDialogState::windowsLetters()
{
    MountDialogState state = stateFor(QStringLiteral("windows"), false, { QStringLiteral("gdrive"), QString() });
    // The 26 letters and the "Auto:" entry.
    QCOMPARE(state.letters.size(), 27);
    // Before the drive search has answered, "Auto:" takes the highest letter.
    QCOMPARE(state.plan({}).mountPoint, QStringLiteral("Z:"));

    // A drive without a number is in use all the same: both C: and D: must leave the letters,
    // which takes 27 entries to 25. In the list of drives they get a trailing "/".
    state.applyDrives({ { QStringLiteral("C:"), 100 }, { QStringLiteral("D:"), std::nullopt } });
    QCOMPARE(state.drives, (QStringList { "C:/", "D:/" }));
    QVERIFY(!state.letters.contains(QStringLiteral("C:")) && !state.letters.contains(QStringLiteral("D:")));
    QCOMPARE(state.letters.size(), 25);
    MountPlan plan = state.plan({});
    QCOMPARE(plan.kind, MountPlan::Kind::ready);
    QCOMPARE(plan.mountPoint, QStringLiteral("Z:"));
    // A drive letter is no folder, so the plan has nothing to create first.
    QVERIFY(plan.folderToMake.isEmpty());
    state.targetChoice = QStringLiteral("M:");
    QCOMPARE(state.plan({}).mountPoint, QStringLiteral("M:"));

    // The choice follows the list shown: a letter taken away gives way to the first entry.
    state.targetChoice = QStringLiteral("C:");
    // The target choice is a plain field that accepts anything, so this call is needed to bring it
    // back to an entry of the list. C: left that list when the drives were applied.
    state.normalizeTargetChoice();
    QCOMPARE(state.targetChoice, QStringLiteral("Auto:"));

    QList<WindowsDrive> all;
    for (char c = 'A'; c <= 'Z'; ++c)
        all.append({ QString(QLatin1Char(c)) + QLatin1Char(':'), std::nullopt });
    state.applyDrives(all);
    // "Auto:" stays in the list even when it has no letter to give; it is the plan that reports
    // this, with a kind of its own.
    QCOMPARE(state.letters, QStringList { "Auto:" });
    QCOMPARE(state.plan({}).kind, MountPlan::Kind::noFreeLetter);
}

// The mount point is the drive, the path and the name joined with single slashes: "C:/",
// "/Users/ann" and "gdrive" give "C:/Users/ann/gdrive".
void TestMountDialogState::windowsLocalFolder_data()
{
    QTest::addColumn<QString>("drive");
    QTest::addColumn<QString>("targetPath");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mountPoint");
    QTest::newRow("folder on the drive") << "C:/"
                                         << "/Users/ann"
                                         << "gdrive"
                                         << "C:/Users/ann/gdrive";
    QTest::newRow("drive root") << "D:/"
                                << "/"
                                << "m"
                                << "D:/m";
    // A path typed with its own drive wins over the drive chosen in the list, so C:/ does not
    // appear in the result.
    QTest::newRow("typed full path") << "C:/"
                                     << "E:/mounts"
                                     << "m"
                                     << "E:/mounts/m";
}

void TestMountDialogState::windowsLocalFolder()
{
    QFETCH(QString, drive);
    QFETCH(QString, targetPath);
    QFETCH(QString, name);
    QFETCH(QString, mountPoint);
    MountDialogState state = stateFor(QStringLiteral("windows"), false, { QStringLiteral("gdrive"), QString() });
    state.applyDrives({ { QStringLiteral("C:"), 1 }, { QStringLiteral("D:"), 1 } });
    // Switching to a local folder splits the given location: its root becomes the target choice,
    // and its path gets a leading "/".
    state.setMountToLocalPath(true, { QStringLiteral("C:/"), QStringLiteral("Users/ann") });
    QCOMPARE(state.targetChoice, QStringLiteral("C:/"));
    QCOMPARE(state.targetPath, QStringLiteral("/Users/ann"));
    QCOMPARE(state.targetEntries(), (QStringList { "C:/", "D:/" }));
    // The row's values replace those of the switch only after the switch has been checked, so the
    // rest tests the joining alone.
    state.targetChoice = drive;
    state.targetPath = targetPath;
    state.mountFolderName = name;
    const MountPlan plan = state.plan({});
    QCOMPARE(plan.kind, MountPlan::Kind::ready);
    QCOMPARE(plan.mountPoint, mountPoint);
    // On Windows no folder is asked for, not even when the mount point is one; the Linux plans
    // below do name it.
    QVERIFY(plan.folderToMake.isEmpty());

    // A drive root such as "D:/" is no entry in the list of letters, so after these two calls the
    // choice must be back at "Auto:".
    state.setMountToLocalPath(false, {});
    state.normalizeTargetChoice();
    QCOMPARE(state.targetChoice, QStringLiteral("Auto:"));
}

// The option keys and their order are what the engine reads; Windows has no permissions and
// no mounting over a folder with files.
void TestMountDialogState::requestBodiesByHost()
{
    MountDialogState linux = stateFor(QStringLiteral("linux"), true, { QStringLiteral("gdrive"), QString() });
    linux.mountFolderName = QStringLiteral("gdrive");
    const MountPlan plan = linux.plan({ QStringLiteral("/") });
    QCOMPARE(plan.kind, MountPlan::Kind::ready);
    QCOMPARE(plan.mountPoint, QStringLiteral("/home/ann/gdrive"));
    // The folder to make is the mount point without its leading "/", a path relative to the root.
    QCOMPARE(plan.folderToMake, QStringLiteral("home/ann/gdrive"));
    QCOMPARE(plan.mountType, QStringLiteral("mount"));
    QCOMPARE(keys(plan.mountOpt), (QStringList { "VolumeName", "NetworkMode", "AllowOther", "AllowNonEmpty" }));
    QCOMPARE(keys(plan.vfsOpt),
        (QStringList {
            "CacheMode", "CacheMaxSize", "CacheMaxAge", "DirCacheTime", "ReadOnly", "FilePerms", "DirPerms" }));
    QVERIFY(plan.mountOpt["VolumeName"] == "vol");
    QVERIFY(plan.mountOpt["AllowOther"] == true);
    // defaults() does not set this one, so a true value here is not taken from the defaults the
    // test passes in.
    QVERIFY(plan.mountOpt["AllowNonEmpty"] == true);
    QVERIFY(plan.vfsOpt["CacheMode"] == "writes");
    // The fields hold text, but the engine must get numbers: a JSON string "-1" would not equal
    // -1, so these checks also catch a value sent unconverted.
    QVERIFY(plan.vfsOpt["CacheMaxSize"] == -1);
    QVERIFY(plan.vfsOpt["CacheMaxAge"] == 3600000000000);
    QVERIFY(plan.vfsOpt["FilePerms"] == 420);
    QVERIFY(plan.vfsOpt["DirCacheTime"].is_number_integer());

    // An external Linux engine: the name alone, under the root of its machine.
    MountDialogState external = stateFor(QStringLiteral("linux"), false, { QStringLiteral("gdrive"), QString() });
    external.mountFolderName = QStringLiteral("gdrive");
    QCOMPARE(external.plan({}).mountPoint, QStringLiteral("/gdrive"));
    // A name that is already a full path is used as it is, not put under the root a second time.
    external.mountFolderName = QStringLiteral("/srv/gdrive");
    QCOMPARE(external.plan({}).mountPoint, QStringLiteral("/srv/gdrive"));
    QCOMPARE(external.plan({}).folderToMake, QStringLiteral("srv/gdrive"));

    const MountDialogState windows
        = stateFor(QStringLiteral("windows"), false, { QStringLiteral("gdrive"), QString() });
    const MountPlan onWindows = windows.plan({});
    QCOMPARE(keys(onWindows.mountOpt), (QStringList { "VolumeName", "NetworkMode", "AllowOther" }));
    QCOMPARE(keys(onWindows.vfsOpt),
        (QStringList { "CacheMode", "CacheMaxSize", "CacheMaxAge", "DirCacheTime", "ReadOnly" }));
}

// Each row breaks one rule, or two to show which is reported first. The kind is stored as an int
// so that the enum needs no registration with Qt's meta-type system.
void TestMountDialogState::refusals_data()
{
    QTest::addColumn<QString>("os");
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cacheMaxAge");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("field");
    const int noRemote = int(MountPlan::Kind::noRemote);
    QTest::newRow("no pane location") << "linux"
                                      << ""
                                      << "m"
                                      << "1" << noRemote << "";
    // With both the remote and the name empty, the remote is what the plan complains about.
    QTest::newRow("no pane location on Windows") << "windows"
                                                 << ""
                                                 << ""
                                                 << "1" << noRemote << "";
    QTest::newRow("empty folder name") << "linux"
                                       << "gdrive"
                                       << ""
                                       << "1" << int(MountPlan::Kind::nameRequired) << "";
    // A name of blanks counts as empty.
    QTest::newRow("blank folder name") << "macos"
                                       << "gdrive"
                                       << "  "
                                       << "1" << int(MountPlan::Kind::nameRequired) << "";
    // Only a whole number is accepted, so a duration with a unit such as "1h" is refused. The
    // field is named by its key in the request.
    QTest::newRow("age that is no number") << "linux"
                                           << "gdrive"
                                           << "m"
                                           << "1h" << int(MountPlan::Kind::notAWholeNumber) << "CacheMaxAge";
    // Empty text is neither zero nor the default. The empty name goes unmentioned because a mount
    // on a drive letter needs none.
    QTest::newRow("empty age") << "windows"
                               << "gdrive"
                               << ""
                               << "" << int(MountPlan::Kind::notAWholeNumber) << "CacheMaxAge";
}

void TestMountDialogState::refusals()
{
    QFETCH(QString, os);
    QFETCH(QString, remote);
    QFETCH(QString, name);
    QFETCH(QString, cacheMaxAge);
    QFETCH(int, kind);
    QFETCH(QString, field);
    MountDialogState state = stateFor(os, true, { remote, QString() });
    // This must follow stateFor(), whose initial values fill the name on macOS with "gdrive:" or
    // the like and would hide the row's own.
    state.mountFolderName = name;
    state.mountOptions.vfs.cacheMaxAgeController = cacheMaxAge;
    const MountPlan plan = state.plan({});
    QCOMPARE(int(plan.kind), kind);
    QCOMPARE(plan.invalidField, field);
}

// The first column picks the function: true for a size, false for a duration. In the expected text
// "D" is the default label and "m" the unit that hints() passes in.
void TestMountDialogState::hints_data()
{
    QTest::addColumn<bool>("size");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("hint");
    // For -1 the brackets are left out and only the label and a blank remain.
    QTest::newRow("no limit") << true << "-1"
                              << "*D ";
    // Sizes go in steps of 1024: 1073741824 is 1024 cubed, so 1.00 GB, and 524288000 divided by
    // 1048576 is 500.00 MB.
    QTest::newRow("1 GiB") << true << "1073741824"
                           << "*D (1.00 GB)";
    QTest::newRow("500 MiB") << true << "524288000"
                             << "*D (500.00 MB)";
    // Empty text and text that is no number differ: the first gives empty brackets, the second is
    // shown as zero.
    QTest::newRow("empty size") << true << ""
                                << "*D ()";
    QTest::newRow("size that is no number") << true << "12x"
                                            << "*D (0.00 MB)";
    // 300000000000 nanoseconds divided by 60000000000 are 5 minutes.
    QTest::newRow("5 minutes") << false << "300000000000"
                               << "*D (5.00 m)";
    QTest::newRow("empty duration") << false << ""
                                    << "*D ( m)";
    QTest::newRow("duration that is no number") << false << "x"
                                                << "*D (0.00 m)";
}

void TestMountDialogState::hints()
{
    QFETCH(bool, size);
    QFETCH(QString, field);
    QFETCH(QString, hint);
    const QString shown = size ? mountHints::sizeHint(field, QStringLiteral("D"))
                               : mountHints::durationHint(field, QStringLiteral("D"), QStringLiteral("m"));
    QCOMPARE(shown, hint);
}

// Runs the tests with a QCoreApplication and no GUI. The .moc include after it is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestMountDialogState)
#include "tst_mount_dialog_state.moc"
