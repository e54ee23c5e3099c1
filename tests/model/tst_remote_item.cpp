/*
 * Qt Test suite for how a RemoteItem is built, compared, written as text and given an icon, and
 * for how an about answer is decoded. For icons, the name, type, local flag and provider lead to
 * an asset path, and the image is then drawn from that asset; the tests check both steps. Decoding
 * has three outcomes: amounts, no value, or a DecodeError. The tests build their own items and
 * share just the constant icon folder, so they can run in any order.
 */
#include "controller/fetch_remote_list.h"
#include "model/remote_about.h"
#include "model/remote_item.h"
#include "util/json.h"

#include <QSet>
#include <QTest>

// Qt Test finds the private slots through the code generated for Q_OBJECT. A slot ending in _data
// is not run as a test but supplies the rows for the slot it is named after.
class TestRemoteItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void iconChoice_data();
    void iconChoice();
    void everyKnownIconRenders();
    void equalityIgnoresProvider();
    void textForm();
    void aboutDecoding_data();
    void aboutDecoding();
    void itemFromConfigTakesNoSecrets();
};

// The ":/" prefix is a Qt resource path, so the icons have to be compiled into the test program
// for the drawing checks to pass.
static const QString kIcons = QStringLiteral(":/assets/images/remote_icons/");

// The rows show an order of precedence: a local item, or one named "/" or with no name, gets the
// local icon; then a provider may decide for s3 and koofr; then the type does. The file column is
// the asset's base name, compared with regard to case.
void TestRemoteItem::iconChoice_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("isLocal");
    QTest::addColumn<QString>("provider"); // "<unset>" for none
    QTest::addColumn<QString>("file"); // "" for no icon

    // Types match whatever their case, so "S3" works like "s3".
    QTest::newRow("s3 in capitals") << "a"
                                    << "S3" << false << "<unset>"
                                    << "S3";
    // Providers, unlike types, match by exact case: "AWS" has its own icon, while "aws" in the
    // next row falls back to the one for S3.
    QTest::newRow("s3 AWS") << "a"
                            << "s3" << false << "AWS"
                            << "AWS";
    QTest::newRow("s3 aws lower case") << "a"
                                       << "s3" << false << "aws"
                                       << "S3";
    // An empty provider is set but matches nothing, so the type decides. The "<unset>" marker
    // keeps this case apart from having no provider.
    QTest::newRow("s3 empty provider") << "a"
                                       << "s3" << false << ""
                                       << "S3";
    // googleStorage here and GoogleStorage in the next row differ in their first letter. Resource
    // paths are case sensitive, so these are two assets and the spelling matters.
    QTest::newRow("s3 GCS") << "a"
                            << "s3" << false << "GCS"
                            << "googleStorage";
    QTest::newRow("gcs backend") << "a"
                                 << "google cloud storage" << false << "<unset>"
                                 << "GoogleStorage";
    QTest::newRow("koofr Digistorage") << "a"
                                       << "koofr" << false << "Digistorage"
                                       << "Koofr";
    // A provider known for s3 must not affect a drive remote.
    QTest::newRow("provider only for s3 and koofr") << "a"
                                                    << "drive" << false << "AWS"
                                                    << "GoogleDrive";
    QTest::newRow("tardigrade") << "a"
                                << "tardigrade" << false << "<unset>"
                                << "S3";
    QTest::newRow("sharefile") << "a"
                               << "sharefile" << false << "<unset>"
                               << "Citrix";
    QTest::newRow("unknown type") << "a"
                                  << "nosuchbackend" << false << "<unset>"
                                  << "";
    // The name decides before the type is looked at, so even an unknown type gets an icon here.
    QTest::newRow("root of any type") << "/"
                                      << "nosuchbackend" << false << "<unset>"
                                      << "local";
    QTest::newRow("empty name") << ""
                                << "" << false << "<unset>"
                                << "local";
    // The local flag alone is enough; the name is neither "/" nor empty, and the type is blank.
    QTest::newRow("local drive") << "C:/"
                                 << "" << true << "<unset>"
                                 << "local";
}

void TestRemoteItem::iconChoice()
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(bool, isLocal);
    QFETCH(QString, provider);
    QFETCH(QString, file);

    // Turns the "<unset>" marker back into an empty optional. An empty provider text is passed on
    // as a set value.
    const RemoteItem item(name, type, isLocal, QString(),
        provider == QLatin1String("<unset>") ? std::nullopt : std::optional<QString>(provider));
    // With no known icon the path must be an empty string, not the bare folder.
    QCOMPARE(item.iconAsset(), file.isEmpty() ? QString() : kIcons + file + QStringLiteral(".svg"));
    const auto image = item.icon();
    // Path and image must agree: an image is drawn exactly when a path is expected. icon() draws
    // at 30 by 30.
    QCOMPARE(image.has_value(), !file.isEmpty());
    if (image)
        QCOMPARE(image->size(), QSize(30, 30));
}

// Every table entry names an asset that exists and draws.
void TestRemoteItem::everyKnownIconRenders()
{
    // Written out here instead of being read from the code under test, so a type that loses its
    // icon makes the test fail. A new type or provider has to be added here by hand, and the
    // counts below raised with it.
    const QStringList types { "alias", "azureblob", "azurefiles", "b2", "box", "cache", "chunker", "combine",
        "compress", "crypt", "drive", "dropbox", "filefabric", "fichier", "ftp", "google cloud storage",
        "google photos", "hasher", "hdfs", "hidrive", "http", "imagekit", "internetarchive", "jottacloud", "koofr",
        "linkbox", "local", "mailru", "mega", "memory", "netstorage", "onedrive", "opendrive", "oracleobjectstorage",
        "pcloud", "pikpak", "premiumizeme", "protondrive", "putio", "qingstor", "quatrix", "s3", "seafile", "sftp",
        "sharefile", "sia", "smb", "storj", "sugarsync", "swift", "tardigrade", "ulozto", "union", "uptobox", "webdav",
        "yandex", "zoho" };
    const QStringList providers { "AWS", "Alibaba", "ArvanCloud", "Ceph", "ChinaMobile", "Cloudflare", "DigitalOcean",
        "Digistorage", "Dreamhost", "GCS", "HuaweiOBS", "IBMCOS", "IDrive", "IONOS", "KOFR", "Leviia", "Liara",
        "Linode", "LyveCloud", "Magalu", "Minio", "Netease", "Petabox", "Qiniu", "RackCorp", "Rclone", "Scaleway",
        "SeaweedFS", "StackPath", "Storj", "Synology", "TencentCOS", "Wasabi" };
    QCOMPARE(types.size(), 57);
    QCOMPARE(providers.size(), 33);
    QSet<QString> assets;
    for (const QString &type : types) {
        const RemoteItem item(QStringLiteral("r"), type);
        // Two sizes are tried, 64 for types and 16 for providers, neither of them the default 30.
        // QVERIFY2 prints the type, since a loop has no row name to show.
        QVERIFY2(item.getIconImage(64).has_value(), qPrintable(type));
        assets.insert(item.iconAsset());
    }
    for (const QString &provider : providers) {
        const RemoteItem item(QStringLiteral("r"), QStringLiteral("s3"), false, QString(), provider);
        QVERIFY2(item.getIconImage(16).has_value(), qPrintable(provider));
        // An unknown provider still draws, using the icon for plain s3. Comparing with that icon
        // is what catches a provider missing from the table.
        QVERIFY2(item.iconAsset() != RemoteItem(QStringLiteral("r"), QStringLiteral("s3")).iconAsset(),
            qPrintable(provider));
        assets.insert(item.iconAsset());
    }
    // 57 types and 33 providers make 90 items, so 86 distinct paths mean that four of them reuse a
    // path already counted. One is tardigrade, which has the same icon as s3.
    QCOMPARE(assets.size(), 86); // shared files: S3, Koofr, Storj
}

// The two items differ in local flag, fourth argument and provider, yet must be equal: name and
// type decide.
void TestRemoteItem::equalityIgnoresProvider()
{
    const RemoteItem a(QStringLiteral("x"), QStringLiteral("s3"), false, QString(), QStringLiteral("AWS"));
    const RemoteItem b(QStringLiteral("x"), QStringLiteral("s3"), true, QStringLiteral("p"), QStringLiteral("Ceph"));
    QVERIFY(a == b);
    // Equal items have to hash alike, or a QSet or QHash could hold both. A field that equality
    // ignores must therefore stay out of the hash.
    QCOMPARE(qHash(a), qHash(b));
    QVERIFY(!(a == RemoteItem(QStringLiteral("x"), QStringLiteral("drive"))));
}

void TestRemoteItem::textForm()
{
    QCOMPARE(RemoteItem(QStringLiteral("docs"), QStringLiteral("drive")).toString(),
        QStringLiteral("RemoteItem: docs (drive)"));
}

// An amount of -1 stands for a key that is absent or null. In the decode failure rows the amounts
// are placeholders that are not compared.
void TestRemoteItem::aboutDecoding_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("outcome"); // 0 measured, 1 unsupported, 2 decode failure
    QTest::addColumn<qint64>("free");
    QTest::addColumn<qint64>("other");
    QTest::addColumn<qint64>("used");

    QTest::newRow("free and used") << QByteArray(R"({"free":10,"used":5})") << 0 << qint64(10) << qint64(-1)
                                   << qint64(5);
    // total is accepted but has no place in the compared result, which holds free, other and used
    // in that order.
    QTest::newRow("all four") << QByteArray(R"({"free":1,"other":2,"total":9,"used":3})") << 0 << qint64(1) << qint64(2)
                              << qint64(3);
    QTest::newRow("nulls") << QByteArray(R"({"free":null})") << 0 << qint64(-1) << qint64(-1) << qint64(-1);
    // An answer with an error key is valid and means that the remote cannot report its usage, so
    // it gives no value and does not throw.
    QTest::newRow("error key") << QByteArray(R"({"error":"x doesn't support about"})") << 1 << qint64(-1) << qint64(-1)
                               << qint64(-1);
    // Amounts must be whole numbers: 1.5 is refused, not cut to 1.
    QTest::newRow("free 1.5") << QByteArray(R"({"free":1.5})") << 2 << qint64(0) << qint64(0) << qint64(0);
    // total is type checked even though its value is not compared: the text "9" fails the whole
    // answer.
    QTest::newRow("total text") << QByteArray(R"({"free":1,"total":"9"})") << 2 << qint64(0) << qint64(0) << qint64(0);
    QTest::newRow("array") << QByteArray("[]") << 2 << qint64(0) << qint64(0) << qint64(0);
}

void TestRemoteItem::aboutDecoding()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, outcome);
    QFETCH(qint64, free);
    QFETCH(qint64, other);
    QFETCH(qint64, used);
    try {
        const auto about = decodeAboutAnswer(answer);
        // If a decode failure row returns normally, outcome is 2 and matches neither 0 nor 1, so a
        // missing exception is caught here.
        QCOMPARE(outcome, about ? 0 : 1);
        // The parentheses around RemoteAbout are needed because the preprocessor would otherwise
        // split the macro's arguments at the commas inside the braces.
        if (about)
            QCOMPARE(*about, (RemoteAbout { free, other, used }));
    } catch (const DecodeError &) {
        // Only DecodeError counts as the expected failure. An exception of another type leaves the
        // slot and is not mistaken for outcome 2.
        QCOMPARE(outcome, 2);
    }
}

void TestRemoteItem::itemFromConfigTakesNoSecrets()
{
    const Json config = json::parse(R"({"type":"s3","provider":"Minio","secret_access_key":"k","remoteName":"m"})");
    // The name is passed in by the caller, while type and provider are read from the
    // configuration.
    const RemoteItem item = remoteItemFromConfig(QStringLiteral("m"), config);
    QCOMPARE(item.type, QStringLiteral("s3"));
    QCOMPARE(item.provider, std::optional<QString>(QStringLiteral("Minio")));
    // The asset is spelled MINIO although the provider is "Minio", so the file name comes from a
    // lookup and not from the provider's own text.
    QVERIFY(item.iconAsset().endsWith(QStringLiteral("/MINIO.svg")));
    // An empty configuration (a failed "config/get") still gives the remote by name.
    const RemoteItem bare = remoteItemFromConfig(QStringLiteral("m"), Json::object());
    // The empty object holds no name, so this one can come only from the argument.
    QCOMPARE(bare.remoteName, QStringLiteral("m"));
    QVERIFY(bare.type.isEmpty());
}

// No GUI application is created, so drawing the icons must not rely on classes that need one, such
// as QPixmap.
QTEST_GUILESS_MAIN(TestRemoteItem)
#include "tst_remote_item.moc"
