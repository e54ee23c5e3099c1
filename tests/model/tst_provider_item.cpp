/*
 * Checks how backend options are decoded from the engine's JSON catalogue, which of them apply to
 * a chosen provider, and which end up in the parameters sent back. An option's controller holds
 * its current text: decoding fills it from DefaultStr, a test overwrites it as a user would, and
 * parameters() picks out the options that apply and were changed. Further tests cover which
 * options count as secret, in step with the log's masking, and how help texts are unwrapped for
 * display. JSON for the decoding tests comes from kOption and catalogue(), whose exact wording
 * some rows search and replace.
 */
#include "model/provider_item.h"
#include "util/json.h"
#include "util/redact.h"

#include <QTest>

class TestProviderItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void optionVisibility_data();
    void optionVisibility();
    void parametersFollowTheChosenProvider();
    void onlyChangedFieldsAreSent_data();
    void onlyChangedFieldsAreSent();
    void secretsByName_data();
    void secretsByName();
    void decoding_data();
    void decoding();
    void s3ProviderBecomesRequired();
    void copyStartsAtDefault();
    void helpReadsInAnyWidth_data();
    void helpReadsInAnyWidth();
};

// A provider of std::nullopt means the option has no Provider at all, which is a different value
// from an empty string. DefaultStr is not set here, so any text put into controller counts as a
// change.
static Option option(const QString &name, std::optional<QString> provider)
{
    Option o;
    o.Name = name;
    o.Provider = std::move(provider);
    return o;
}

void TestProviderItem::optionVisibility_data()
{
    QTest::addColumn<QString>("provider"); // the option's Provider; "<unset>" for none
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("sent");

    // Provider is a list of names parted by commas, and a leading "!" turns it into a list of
    // exclusions.
    QTest::newRow("listed among two") << "AWS,Ceph"
                                      << "AWS" << true;
    QTest::newRow("not listed") << "Ceph"
                                << "AWS" << false;
    // AWS is on the list, and the "!" makes that a reason to leave the option out.
    QTest::newRow("excluded among two") << "!AWS,Ceph"
                                        << "AWS" << false;
    QTest::newRow("other excluded") << "!Minio"
                                    << "AWS" << true;
    QTest::newRow("no Provider") << "<unset>"
                                 << "AWS" << true;
    QTest::newRow("empty Provider") << ""
                                    << "AWS" << true;
    QTest::newRow("case counts") << "aws"
                                 << "AWS" << false;
    // Names are not trimmed: the second one here is " AWS" with its blank, which is not "AWS".
    QTest::newRow("spaces count") << "Ceph, AWS"
                                  << "AWS" << false;
    // With no provider chosen, the name to look for is empty. It is on no positive list, so the
    // option is left out; a negative list does not exclude it, so the option is sent.
    QTest::newRow("no provider option: positive list") << "AWS"
                                                       << "" << false;
    QTest::newRow("no provider option: negative list") << "!AWS"
                                                       << "" << true;
    QTest::newRow("no provider option: no list") << "<unset>"
                                                 << "" << true;
    // Nothing follows the "!", so nobody is excluded.
    QTest::newRow("bare !") << "!"
                            << "AWS" << true;
}

void TestProviderItem::optionVisibility()
{
    QFETCH(QString, provider);
    QFETCH(QString, chosen);
    QFETCH(bool, sent);
    // A text column cannot hold a missing value, so "<unset>" stands for one and is turned into
    // std::nullopt here.
    const Option o = option(
        QStringLiteral("x"), provider == QLatin1String("<unset>") ? std::nullopt : std::optional<QString>(provider));
    QCOMPARE(o.appliesTo(chosen), sent);
}

void TestProviderItem::parametersFollowTheChosenProvider()
{
    ProviderItem item;
    item.Name = QStringLiteral("s3");
    // With AWS chosen, region and acl apply. The endpoint is for Ceph only and is left out
    // although a text is typed into it below, and "empty" applies but is never changed.
    item.Options = { option(QStringLiteral("provider"), std::nullopt),
        option(QStringLiteral("region"), QStringLiteral("AWS,Ceph")),
        option(QStringLiteral("endpoint"), QStringLiteral("Ceph")),
        option(QStringLiteral("acl"), QStringLiteral("!Minio")), option(QStringLiteral("empty"), std::nullopt) };
    item.Options[0].controller = QStringLiteral("AWS");
    item.Options[1].controller = QStringLiteral("eu-west-1");
    item.Options[2].controller = QStringLiteral("https://ceph.example");
    item.Options[3].controller = QStringLiteral("private");
    // The choice is read from the option named "provider", so the text typed there decides about
    // the other options.
    QCOMPARE(item.chosenProvider(), QStringLiteral("AWS"));
    const Json parameters = item.parameters();
    // The order of the options; what was never changed is left to the engine.
    QCOMPARE(json::dump(parameters), QStringLiteral(R"({"provider":"AWS","region":"eu-west-1","acl":"private"})"));

    // None of these options is named "provider", so the choice counts as empty: the list "AWS"
    // drops a, and "!AWS" lets b through.
    ProviderItem noProvider;
    noProvider.Options
        = { option(QStringLiteral("a"), QStringLiteral("AWS")), option(QStringLiteral("b"), QStringLiteral("!AWS")) };
    noProvider.Options[0].controller = QStringLiteral("x");
    noProvider.Options[1].controller = QStringLiteral("y");
    QCOMPARE(json::dump(noProvider.parameters()), QStringLiteral(R"({"b":"y"})"));
}

// The engine shows some defaults rounded ("4.656Gi" for 4999610368): written back, the
// remote would no longer have its default. Only a changed field is sent, as typed.
void TestProviderItem::onlyChangedFieldsAreSent_data()
{
    QTest::addColumn<QString>("typed"); // "<unchanged>" for a field left as it started
    QTest::addColumn<QString>("sent"); // the parameters, dumped
    QTest::newRow("left at the default") << "<unchanged>"
                                         << "{}";
    QTest::newRow("changed") << "5Gi"
                             << R"({"copy_cutoff":"5Gi"})";
    QTest::newRow("typed with blanks") << " 5Gi "
                                       << R"({"copy_cutoff":" 5Gi "})";
    // An empty text differs from the default and is therefore sent; leaving it out would bring the
    // default back.
    QTest::newRow("emptied") << ""
                             << R"({"copy_cutoff":""})";
}

void TestProviderItem::onlyChangedFieldsAreSent()
{
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    const Json catalogueOption = Json::parse(R"({"Name":"copy_cutoff","Help":"h","Provider":"","Required":false,
        "IsPassword":false,"Advanced":true,"Type":"SizeSuffix","DefaultStr":"4.656Gi"})");
    ProviderItem item;
    item.Name = QStringLiteral("s3");
    item.Options = { Option::decode(catalogueOption) };
    // Decoding puts the default into the field. A field still holding it counts as unchanged,
    // which is why the first row gives {}.
    QCOMPARE(item.Options[0].controller, QStringLiteral("4.656Gi"));
    if (typed != QLatin1String("<unchanged>"))
        item.Options[0].controller = typed;
    QCOMPARE(json::dump(item.parameters()), sent);
    // A copy starts over from the default.
    QCOMPARE(json::dump(ProviderItem::copy(item).parameters()), QStringLiteral("{}"));
}

// On 1.60 few secrets are flagged; names say the rest, and two secrets are named otherwise.
// A file's path or a service's address is shown.
void TestProviderItem::secretsByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("secret");
    // An address is not secret as such: auth_url and token_url below are shown, but this one is
    // hidden.
    QTest::newRow("azureblob sas_url") << "sas_url"
                                       << "string" << true;
    QTest::newRow("webdav headers") << "headers"
                                    << "CommaSepList" << true;
    QTest::newRow("http headers") << "headers"
                                  << "CommaSepList" << true;
    QTest::newRow("secret_access_key") << "secret_access_key"
                                       << "string" << true;
    QTest::newRow("key_pem") << "key_pem"
                             << "string" << true;
    QTest::newRow("service_account_credentials") << "service_account_credentials"
                                                 << "string" << true;
    // The value is a path to the key and not the key itself, unlike key_pem above.
    QTest::newRow("key_file") << "key_file"
                              << "string" << false;
    QTest::newRow("pubkey_file") << "pubkey_file"
                                 << "string" << false;
    QTest::newRow("service_account_file") << "service_account_file"
                                          << "string" << false;
    QTest::newRow("shared_credentials_file") << "shared_credentials_file"
                                             << "string" << false;
    QTest::newRow("auth_url") << "auth_url"
                              << "string" << false;
    QTest::newRow("token_url") << "token_url"
                               << "string" << false;
    // Has the same type as headers but is not secret, so CommaSepList alone does not decide.
    QTest::newRow("hasher hashes") << "hashes"
                                   << "CommaSepList" << false;
    QTest::newRow("env_auth flag") << "env_auth"
                                   << "bool" << false;
}

void TestProviderItem::secretsByName()
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(bool, secret);
    // The IsPassword flag is left alone, so the answer has to come from the name and the type.
    Option o = option(name, std::nullopt);
    o.Type = type;
    QCOMPARE(o.isSecret(), secret);
    // The log masks the same texts (a flag it masks by its name alone, which costs nothing).
    if (type != QLatin1String("bool")) {
        // isSecret and the log's masking are asked separately about the same name, so a change to
        // one that the other does not follow fails here. It is checked both ways: a secret must
        // come out as "***", and a harmless value must stay readable.
        const Json logged = redact::json(Json { { name.toStdString(), "value" } });
        QCOMPARE(logged[name.toStdString()] == Json("***"), secret);
    }
}

// In these raw literals \n is two characters, a JSON escape that becomes a line break only on
// decoding. %EXTRA% comes right after the last value, so whatever replaces it must be empty or
// start with a comma.
static const char *kOption = R"({"Name":"n","Help":"line one\nline two","Provider":"","Required":false,)"
                             R"("IsPassword":false,"Advanced":true,"Type":"string","DefaultStr":"d"%EXTRA%})";

static QByteArray catalogue(const QByteArray &extra, const QByteArray &backend = "b")
{
    QByteArray o(kOption);
    o.replace("%EXTRA%", extra);
    // The answer holds one provider with one option, which is what the tests rely on when they
    // take the first of each.
    return R"({"providers":[{"Name":")" + backend + R"(","Description":"desc","Prefix":"p","Options":[)" + o + "]}]}";
}

void TestProviderItem::decoding_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("ok");

    QTest::newRow("plain") << catalogue("") << true;
    // Null is accepted for a list, here and for Options further down, where it leaves the provider
    // without options.
    QTest::newRow("Examples null") << catalogue(R"(,"Examples":null)") << true;
    QTest::newRow("Examples") << catalogue(R"(,"Examples":[{"Value":"v","Help":"h","Provider":""}])") << true;
    // Keys the decoder does not know are passed over, whatever the type of their values.
    QTest::newRow("unknown keys") << catalogue(R"(,"Hide":0,"Default":{"a":1},"ShortOpt":"")") << true;
    // A text is not converted to a bool. The replacement must match kOption letter for letter: if
    // it finds nothing, the answer stays valid and this row fails.
    QTest::newRow("Required text") << QByteArray(catalogue("").replace(R"("Required":false)", R"("Required":"no")"))
                                   << false;
    QTest::newRow("Help missing") << QByteArray(catalogue("").replace(R"("Help":"line one\nline two",)", "")) << false;
    // An example is checked as strictly as an option: one missing Help refuses the whole answer.
    QTest::newRow("Example without Help") << catalogue(R"(,"Examples":[{"Value":"v"}])") << false;
    QTest::newRow("option not an object")
        << QByteArray(R"({"providers":[{"Name":"b","Description":"d","Options":[1]}]})") << false;
    QTest::newRow("Options null") << QByteArray(R"({"providers":[{"Name":"b","Description":"d","Options":null}]})")
                                  << true;
    QTest::newRow("providers missing") << QByteArray(R"({})") << false;
    QTest::newRow("no JSON") << QByteArray("<html>") << false;
}

void TestProviderItem::decoding()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, ok);
    // Either outcome can fail the test: an answer decoded against expectation stops at
    // QVERIFY(ok), and an unexpected DecodeError is reported with its text in the handler.
    try {
        const QList<ProviderItem> providers = decodeProviders(answer);
        QVERIFY(ok);
        QCOMPARE(providers.size(), 1);
        // The row with Options null is accepted too, but has no option to look at.
        if (!providers[0].Options.isEmpty()) {
            const Option &o = providers[0].Options[0];
            QCOMPARE(o.Help, QStringLiteral("line one\nline two"));
            QCOMPARE(o.controller, QStringLiteral("d"));
            QVERIFY(o.Advanced);
        }
    } catch (const DecodeError &e) {
        QVERIFY2(!ok, qPrintable(e.text()));
    }
}

// Two catalogues that differ only in the backend's name show that the adjustment is made for s3
// alone: there the provider option becomes Required and loses its Groups, though the JSON says
// false and "g".
void TestProviderItem::s3ProviderBecomesRequired()
{
    const QByteArray withGroups = R"(,"Groups":"g")";
    QByteArray s3 = catalogue(withGroups, "s3");
    // Only the option matches "n", since the backend's own Name is "s3"; so the option is renamed
    // and the backend is not.
    s3.replace(R"("Name":"n")", R"("Name":"provider")");
    const ProviderItem item = decodeProviders(s3).first();
    QVERIFY(item.Options[0].Required);
    QVERIFY(!item.Options[0].Groups);

    QByteArray other = catalogue(withGroups, "swift");
    other.replace(R"("Name":"n")", R"("Name":"provider")");
    const ProviderItem swift = decodeProviders(other).first();
    QVERIFY(!swift.Options[0].Required);
    QCOMPARE(swift.Options[0].Groups, std::optional<QString>(QStringLiteral("g")));
}

void TestProviderItem::copyStartsAtDefault()
{
    // Decoding sets the controller to "d" from DefaultStr. The typed text then makes the source
    // differ from its default, so that a plain copy would be noticed.
    ProviderItem source = decodeProviders(catalogue(R"(,"Examples":[{"Value":"v","Help":"h"}])")).first();
    source.Options[0].controller = QStringLiteral("typed");
    const ProviderItem copy = ProviderItem::copy(source);
    QCOMPARE(copy.Options[0].controller, QStringLiteral("d"));
    QCOMPARE(copy.Options[0].Examples, source.Options[0].Examples);
    QCOMPARE(copy.Prefix, QStringLiteral("p"));
    // Making the copy must not reset the field of the source.
    QCOMPARE(source.Options[0].controller, QStringLiteral("typed"));
}

// The rows pair a help text with what is to be shown. A line break inside a sentence becomes a
// blank so that the text can wrap at any width, while breaks that carry structure stay.
void TestProviderItem::helpReadsInAnyWidth_data()
{
    QTest::addColumn<QString>("help");
    QTest::addColumn<QString>("shown");
    // The engine's own texts (sftp, 1.60).
    QTest::newRow("a sentence wrapped in a paragraph")
        << "The passphrase.\n\nOnly PEM encrypted key files are supported. Encrypted keys\nin the new OpenSSH format "
           "can't be used."
        << "The passphrase.\n\nOnly PEM encrypted key files are supported. Encrypted keys in the new OpenSSH format "
           "can't be used.";
    // Blank lines and lines starting with "- " keep their breaks; joined, the items would read as
    // one sentence.
    QTest::newRow("a list keeps its items") << "This enables the following:\n\n- aes128-cbc\n- aes192-cbc\n- "
                                               "diffie-hellman-group-exchange-sha1\n\nThose algorithms are insecure."
                                            << "This enables the following:\n\n- aes128-cbc\n- aes192-cbc\n- "
                                               "diffie-hellman-group-exchange-sha1\n\nThose algorithms are insecure.";
    // The break after the last item stays as well, so the sentence that follows does not run into
    // "- Android". The break at the very end is dropped.
    QTest::newRow("a list right after its sentence")
        << "Fails in quite a few places:\n- Windows\n- Android\nSo rclone now reads the link.\n"
        << "Fails in quite a few places:\n- Windows\n- Android\nSo rclone now reads the link.";
    // Numbered and indented lines keep the breaks on both sides, so "or" is not joined to the
    // command below it, nor "then run." to the one above.
    QTest::newRow("numbered steps and indented lines") << "Either:\n1. one\n2. two\nor\n    rclone config\nthen run."
                                                       << "Either:\n1. one\n2. two\nor\n    rclone config\nthen run.";
    QTest::newRow("errors wrapped before when")
        << "This allows to avoid `Too many failures` errors\nwhen the agent contains many keys."
        << "This allows to avoid `Too many failures` errors when the agent contains many keys.";
    QTest::newRow("one line") << "SSH username."
                              << "SSH username.";
    QTest::newRow("empty") << ""
                           << "";
}

void TestProviderItem::helpReadsInAnyWidth()
{
    QFETCH(QString, help);
    QFETCH(QString, shown);
    QCOMPARE(helpForDisplay(help), shown);
}

QTEST_GUILESS_MAIN(TestProviderItem)
#include "tst_provider_item.moc"
