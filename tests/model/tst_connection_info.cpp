/*
 * Pins down how a ConnectionInfo is read from JSON, edited, written back, copied and compared. Two
 * tests are driven by tables: QTest runs the slot with the _data suffix first and then the test
 * once for each row. The objects hold two layers of state, the stored fields behind the getters
 * and the public controller texts, and toJson is the step that carries an edited text into its
 * field.
 */
#include "model/connection_info.h"
#include "util/json.h"

#include <QTest>

class TestConnectionInfo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fromJson_data();
    void fromJson();
    void osSetterMapsDarwin();
    void toJsonTakesEditedTextsInOrder();
    void copyIsEqualAndIndependent();
    void equalityCoversEveryField_data();
    void equalityCoversEveryField();
};

void TestConnectionInfo::fromJson_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("isInternal");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("useAccount");
    QTest::addColumn<QString>("password");
    // The name alone makes the entry internal: there is no isInternal key here, yet true is
    // expected. The missing address and useAccount take their defaults.
    QTest::newRow("only the embedded name")
        << QByteArray(R"({"displayName":"Embedded Rclone"})") << true << "http://127.0.0.1:5572" << true << "";
    // The stored false loses against the name, so an entry with this name cannot opt out of being
    // internal.
    QTest::newRow("embedded name overrides isInternal")
        << QByteArray(R"({"displayName":"Embedded Rclone","isInternal":false})") << true << "http://127.0.0.1:5572"
        << true << "";
    QTest::newRow("nulls take defaults") << QByteArray(R"({"remoteAddress":null,"useAccount":null})") << false
                                         << "http://127.0.0.1:5572" << true << "";
    // A password in the JSON is still read, although toJson does not write one.
    QTest::newRow("older entry with a plain password")
        << QByteArray(R"({"displayName":"nas","password":"pw","useAccount":false})") << false << "http://127.0.0.1:5572"
        << false << "pw";
    // A number, an array and a string stand where other types belong. Each value falls back to its
    // default by itself instead of failing the whole entry.
    QTest::newRow("wrong types count as missing")
        << QByteArray(R"({"displayName":5,"remoteAddress":[1],"useAccount":"no"})") << false << "http://127.0.0.1:5572"
        << true << "";
}

void TestConnectionInfo::fromJson()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, isInternal);
    QFETCH(QString, address);
    QFETCH(bool, useAccount);
    QFETCH(QString, password);
    const ConnectionInfo c = ConnectionInfo::fromJson(json::parse(stored));
    QCOMPARE(c.isInternal(), isInternal);
    QCOMPARE(c.remoteAddress(), address);
    QCOMPARE(c.useAccount(), useAccount);
    QCOMPARE(c.password(), password);
}

void TestConnectionInfo::osSetterMapsDarwin()
{
    // Reading an empty object must give the same values as the default constructor, so the
    // defaults of both have to change together.
    QVERIFY(ConnectionInfo::fromJson(Json::object()) == ConnectionInfo());
    // The constructor takes "darwin" as it is. Only the setter maps it, so setting the very same
    // text again below changes the value to "macos".
    ConnectionInfo c(ConnectionInfo::Fields { .os = QStringLiteral("darwin") });
    QCOMPARE(c.os(), QStringLiteral("darwin"));
    c.setOs(QStringLiteral("darwin"));
    QCOMPARE(c.os(), QStringLiteral("macos"));
    c.setOs(QStringLiteral("windows"));
    QCOMPARE(c.os(), QStringLiteral("windows"));
}

void TestConnectionInfo::toJsonTakesEditedTextsInOrder()
{
    ConnectionInfo c(
        ConnectionInfo::Fields { .displayName = QStringLiteral("old"), .password = QStringLiteral("secret") });
    // Only the edit text changes here. The getter returns "new" further down because toJson has
    // run by then, so the order of these calls matters.
    c.displayNameController = QStringLiteral("new");
    const Json out = c.toJson();
    QCOMPARE(c.displayName(), QStringLiteral("new"));
    QCOMPARE(out["displayName"].get<std::string>(), std::string("new"));
    QVERIFY(!out.contains("password"));
    std::vector<std::string> keys;
    for (auto it = out.begin(); it != out.end(); ++it)
        keys.push_back(it.key());
    // The expected order is not alphabetical, so a Json type that sorts its keys would fail here,
    // as would a reordered toJson.
    QCOMPARE(keys,
        (std::vector<std::string> {
            "isInternal", "displayName", "remoteAddress", "userName", "useAccount", "os", "rcloneVersion" }));
}

void TestConnectionInfo::copyIsEqualAndIndependent()
{
    ConnectionInfo source(ConnectionInfo::Fields { .displayName = QStringLiteral("a") });
    source.displayNameController = QStringLiteral("typed but unsaved");
    ConnectionInfo copy = ConnectionInfo::copy(source);
    QVERIFY(copy == source);
    QCOMPARE(copy.displayNameController, QStringLiteral("a")); // from the field, not the source's edit text
    copy.displayNameController = QStringLiteral("b");
    // Called for its side effect: it moves "b" from the edit text into the field of the copy,
    // which makes the two objects differ.
    copy.toJson();
    QCOMPARE(source.displayName(), QStringLiteral("a"));
    QVERIFY(!(copy == source));
}

void TestConnectionInfo::equalityCoversEveryField_data()
{
    QTest::addColumn<int>("field");
    // The bound must match the cases 0 to 7 of the switch in the test. A row without a case would
    // leave both objects equal and fail.
    for (int i = 0; i < 8; ++i)
        QTest::addRow("field %d", i) << i;
}

void TestConnectionInfo::equalityCoversEveryField()
{
    QFETCH(int, field);
    ConnectionInfo a;
    ConnectionInfo b;
    switch (field) {
    case 0: b.setIsInternal(true); break;
    case 1: b.setDisplayName(QStringLiteral("x")); break;
    case 2: b.setRemoteAddress(QStringLiteral("x")); break;
    case 3: b.setUserName(QStringLiteral("x")); break;
    case 4: b.setPassword(QStringLiteral("x")); break;
    // False, because the default is true and setting that again would change nothing.
    case 5: b.setUseAccount(false); break;
    case 6: b.setOs(QStringLiteral("x")); break;
    case 7: b.setRcloneVersion(QStringLiteral("x")); break;
    }
    QVERIFY(!(a == b));
    b = a;
    // Only the edit text differs after the assignment, so the objects must still be equal, and
    // equal objects must also hash alike to work as keys in a QHash.
    b.passwordController = QStringLiteral("edit models take no part");
    QVERIFY(a == b);
    QCOMPARE(qHash(a), qHash(b));
}

QTEST_GUILESS_MAIN(TestConnectionInfo)
#include "tst_connection_info.moc"
