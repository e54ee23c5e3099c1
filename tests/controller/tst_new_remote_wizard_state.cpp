/*
 * Checks the state behind a wizard that creates or edits a remote: which options apply, what is
 * still missing, which names are allowed, and what is filled in from and sent back to a stored
 * configuration. The tests feed it a small catalogue, select a backend by its row in the shown
 * list, and write to the option fields as a user would. The provider value then decides which
 * options are visible, and the same rule decides which required ones count as missing. A selection
 * starts the fields from their defaults, so tests select first and write afterwards.
 */
#include "controller/new_remote_wizard_state.h"
#include "util/json.h"

#include <QTest>

namespace
{

// Makes an option whose field starts out filled with "default of" and its name. A required option
// made this way is therefore not missing until a test clears it. For the provider, no value means
// that the field is absent and an empty one that it is there but names nobody; both must apply to
// everyone.
Option option(const QString &name, std::optional<QString> provider, bool required = false, bool advanced = false)
{
    Option o;
    o.Name = name;
    o.Provider = std::move(provider);
    o.Required = required;
    o.Advanced = advanced;
    o.Type = QStringLiteral("string");
    o.DefaultStr = QStringLiteral("default of ") + name;
    o.controller = o.DefaultStr;
    return o;
}

// A small catalogue shaped like the engine's: an object store whose "provider" option decides
// which of the others apply, and two plain backends.
QList<ProviderItem> catalogue()
{
    ProviderItem store;
    store.Name = QStringLiteral("store");
    store.Description = QStringLiteral("Object storage of many makers");
    // The deciding option is itself required and starts empty, so a freshly chosen store is
    // incomplete until a provider is picked.
    Option provider = option(QStringLiteral("provider"), QString(), true);
    provider.DefaultStr.clear();
    provider.controller.clear();
    provider.Examples = { { QStringLiteral("AWS"), QStringLiteral("Amazon") }, { QStringLiteral("Minio"), QString() } };
    // The options cover the forms a provider field can take: one name, a list, a negated list,
    // empty and absent, and last an advanced option. Tests compare names in this order, so a new
    // option changes their expected lists.
    store.Options = {
        provider,
        option(QStringLiteral("aws_region"), QStringLiteral("AWS"), true),
        option(QStringLiteral("shared_endpoint"), QStringLiteral("AWS,Minio")),
        option(QStringLiteral("others_endpoint"), QStringLiteral("!AWS,Minio")),
        option(QStringLiteral("minio_only"), QStringLiteral("Minio"), true),
        option(QStringLiteral("everyone"), QString()),
        option(QStringLiteral("unlisted"), std::nullopt),
        option(QStringLiteral("tuning"), QString(), false, true),
    };
    ProviderItem disk;
    disk.Name = QStringLiteral("disk");
    // The capitals serve the search test, which needs a match that differs in case and is found in
    // the description rather than the name.
    disk.Description = QStringLiteral("Local DRIVE of this machine");
    disk.Options = { option(QStringLiteral("path"), QString(), true) };
    // It has no options, so tests that select it (row 2 of the full list) have only the remote's
    // name left to make the wizard complete or not.
    ProviderItem cloud;
    cloud.Name = QStringLiteral("clouddrive");
    cloud.Description = QStringLiteral("A cloud");
    return { store, disk, cloud };
}

// visibleOptions() gives one flag for each option of the selected backend, in the same order, so
// an index in one is an index in the other.
QStringList shownNames(NewRemoteWizardState &state)
{
    const QList<bool> visible = state.visibleOptions();
    QStringList out;
    for (int i = 0; i < visible.size(); ++i)
        if (visible.at(i))
            out << state.selectedBackend().Options.at(i).Name;
    return out;
}

// Returns the option inside the state's own backend, not a copy, so writing to its field is what
// typing into the form would do. Look it up again after a selection, which starts the options
// afresh. It needs a selected backend.
Option &optionNamed(NewRemoteWizardState &state, const QString &name)
{
    for (Option &o : state.selectedBackend().Options)
        if (o.Name == name)
            return o;
    // qFatal() ends the program and does not return, so the function needs no return value here. A
    // misspelt name stops the whole run instead of failing one test.
    qFatal("no option %s", qPrintable(name));
}

} // namespace

// The class has no members: each slot builds its own state, so the tests do not depend on the
// order in which they run.
class TestNewRemoteWizardState : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void visibilityRule_data();
    void visibilityRule();
    void completenessRule_data();
    void completenessRule();
    void providerValueDecidesTheOptionsList_data();
    void providerValueDecidesTheOptionsList();
    void providerValueFollowsTheChosenBackend();
    void aStoredNameIsTaken();
    void remoteNamesTheEngineCanKeepApart_data();
    void remoteNamesTheEngineCanKeepApart();
    void searchAndSelection();
    void pagesAndMissingItems();
    void storedConfigurationFillsTheBackend();
    void storedSecretsNeverReachAField();
    void storedConfigurationOfUnknownType();
};

// The field is a list parted by commas. A leading "!" turns the whole list around and not just its
// first name: "!AWS,Minio" hides the option for Minio as well as for AWS.
void TestNewRemoteWizardState::visibilityRule_data()
{
    QTest::addColumn<QString>("field"); // "<absent>" for none
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("shown");
    QTest::newRow("AWS,Minio with AWS") << "AWS,Minio"
                                        << "AWS" << true;
    QTest::newRow("AWS,Minio with Minio") << "AWS,Minio"
                                          << "Minio" << true;
    QTest::newRow("AWS,Minio with Ceph") << "AWS,Minio"
                                         << "Ceph" << false;
    // An empty value is on no list, so a plain list hides the option until a provider is chosen.
    QTest::newRow("AWS,Minio with empty") << "AWS,Minio"
                                          << "" << false;
    QTest::newRow("!AWS,Minio with AWS") << "!AWS,Minio"
                                         << "AWS" << false;
    QTest::newRow("!AWS,Minio with Minio") << "!AWS,Minio"
                                           << "Minio" << false;
    QTest::newRow("!AWS,Minio with Ceph") << "!AWS,Minio"
                                          << "Ceph" << true;
    // By the same reasoning a negated list shows the option while no provider is chosen. This is
    // why "others_endpoint" is visible in a freshly selected store.
    QTest::newRow("!AWS,Minio with empty") << "!AWS,Minio"
                                           << "" << true;
    // "Min" is the beginning of "Minio", so a search for the text inside the field would wrongly
    // show the option.
    QTest::newRow("parts compared whole") << "AWS,Minio"
                                          << "Min" << false;
    QTest::newRow("parts compared with case") << "AWS,Minio"
                                              << "minio" << false;
    QTest::newRow("empty field") << ""
                                 << "AWS" << true;
    QTest::newRow("absent field") << "<absent>"
                                  << "AWS" << true;
}

void TestNewRemoteWizardState::visibilityRule()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, shown);
    // A QString column cannot say that there is no value, so the table uses a marker, which
    // becomes an empty optional here.
    const std::optional<QString> provider = field == QLatin1String("<absent>") ? std::nullopt : std::optional(field);
    QCOMPARE(shouldShowOption(provider, value), shown);
}

// The Save page's check and the Options page's "This field is required" follow one rule:
// the option applies to the provider value.
void TestNewRemoteWizardState::completenessRule_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("counts");
    QTest::newRow("equal") << "AWS"
                           << "AWS" << true;
    QTest::newRow("listed among others") << "AWS,Minio"
                                         << "AWS" << true;
    QTest::newRow("not listed") << "AWS,Minio"
                                << "Ceph" << false;
    QTest::newRow("negative list") << "!AWS,Minio"
                                   << "Ceph" << true;
    QTest::newRow("empty field, empty value") << ""
                                              << "" << true;
    QTest::newRow("empty field, a value") << ""
                                          << "AWS" << true;
    QTest::newRow("absent field, empty value") << "<absent>"
                                               << "" << true;
}

// Builds a store with two options, the provider at index 0 and the option under test at index 1,
// and checks that visibility, page completeness and the missing items all give the same answer.
void TestNewRemoteWizardState::completenessRule()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, counts);
    ProviderItem store;
    store.Name = QStringLiteral("store");
    Option x
        = option(QStringLiteral("x"), field == QLatin1String("<absent>") ? std::nullopt : std::optional(field), true);
    // Only the default is cleared, not the field: selecting the backend starts the field from the
    // default, so it will be empty. With a default it would be filled and never missing.
    x.DefaultStr.clear();
    // Here the provider option is not required, so an empty provider value adds no missing item of
    // its own.
    store.Options = { option(QStringLiteral("provider"), QString()), x };
    NewRemoteWizardState state({ store });
    state.onSelectedProvider(0);
    state.setRemoteName(QStringLiteral("r"));
    // Must come after the selection, which starts the provider value afresh.
    state.setProviderValue(value);
    QCOMPARE(state.providerValue(), value);
    QCOMPARE(state.countsForCompleteness(state.selectedBackend().Options.at(1)), counts);
    QCOMPARE(state.visibleOptions().at(1), counts);
    // The option is required and empty, so the page is complete exactly when the option does not
    // count.
    QCOMPARE(state.isPageComplete(NewRemoteWizardState::optionsPage), !counts);
    QCOMPARE(state.missingItems().isEmpty(), !counts);
}

void TestNewRemoteWizardState::providerValueDecidesTheOptionsList_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("missing"); // required options that count and are empty
    // "aws_region" and "minio_only" are required and empty too, but they are hidden for this
    // provider, so only the provider itself is reported.
    QTest::newRow("empty provider") << "" << QStringList { "provider", "others_endpoint", "everyone", "unlisted" }
                                    << QStringList { "provider" };
    // The required options that apply: AWS's own region, Minio's own option.
    QTest::newRow("AWS") << "AWS" << QStringList { "provider", "aws_region", "shared_endpoint", "everyone", "unlisted" }
                         << QStringList { "aws_region" };
    QTest::newRow("Minio") << "Minio"
                           << QStringList { "provider", "shared_endpoint", "minio_only", "everyone", "unlisted" }
                           << QStringList { "minio_only" };
    // Neither required option applies to Ceph, so nothing is missing although both are empty.
    QTest::newRow("Ceph") << "Ceph" << QStringList { "provider", "others_endpoint", "everyone", "unlisted" }
                          << QStringList {};
}

void TestNewRemoteWizardState::providerValueDecidesTheOptionsList()
{
    QFETCH(QString, provider);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, missing);
    NewRemoteWizardState state(catalogue());
    state.onSelectedProvider(0);
    state.setRemoteName(QStringLiteral("r"));
    // Picking an example writes the value and sets the provider value at once.
    optionNamed(state, QStringLiteral("provider")).controller = provider;
    state.setProviderValue(provider);
    // Both are cleared for every row, whether they apply or not, to show that a hidden empty
    // option does not hold up the page.
    optionNamed(state, QStringLiteral("aws_region")).controller.clear();
    optionNamed(state, QStringLiteral("minio_only")).controller.clear();
    QCOMPARE(shownNames(state), shown);
    QStringList missingNames;
    for (const auto &item : state.missingItems())
        missingNames << item.optionName;
    QCOMPARE(missingNames, missing);
    QCOMPARE(state.isPageComplete(NewRemoteWizardState::optionsPage), missing.isEmpty());
    // "tuning" is the only advanced option and the last in the catalogue, so it must appear at the
    // end and leave the rest of the list unchanged.
    state.setShowAdvanced(true);
    QCOMPARE(shownNames(state), QStringList(shown) << QStringLiteral("tuning"));
}

// A provider typed for one backend never hides the required options of the next: the
// backend chosen now decides.
void TestNewRemoteWizardState::providerValueFollowsTheChosenBackend()
{
    NewRemoteWizardState state(catalogue());
    state.setRemoteName(QStringLiteral("r"));
    state.onSelectedProvider(0);
    optionNamed(state, QStringLiteral("provider")).controller = QStringLiteral("AWS");
    // Only the field was written, without setProviderValue(), so the value has to be read from the
    // selected backend's own provider option.
    QCOMPARE(state.providerValue(), QStringLiteral("AWS"));
    // A backend without a "provider" option: its empty-field options apply, "path" is missing.
    state.onSelectedProvider(1);
    // The "AWS" typed for the store must be gone: this backend has no provider option to hold it.
    QCOMPARE(state.providerValue(), QString());
    optionNamed(state, QStringLiteral("path")).controller.clear();
    QCOMPARE(state.visibleOptions(), QList<bool> { true });
    using Kind = NewRemoteWizardState::MissingItem::Kind;
    QCOMPARE(
        state.missingItems(), (QList<NewRemoteWizardState::MissingItem> { { Kind::option, QStringLiteral("path") } }));
    QVERIFY(!state.isPageComplete(NewRemoteWizardState::optionsPage));
    // The store again: a fresh copy, its provider empty.
    state.onSelectedProvider(0);
    QCOMPARE(state.providerValue(), QString());
}

// A new remote may not take a stored remote's name; the remote being edited keeps its own.
void TestNewRemoteWizardState::aStoredNameIsTaken()
{
    using Kind = NewRemoteWizardState::MissingItem::Kind;
    NewRemoteWizardState state(catalogue());
    state.setExistingRemoteNames({ QStringLiteral("my sftp"), QStringLiteral("photos") });
    // This backend has no options, so whatever is missing from here on comes from the name or the
    // selection.
    state.onSelectedProvider(2);
    state.setRemoteName(QStringLiteral("my sftp"));
    QVERIFY(state.isRemoteNameTaken());
    QCOMPARE(state.missingItems(), (QList<NewRemoteWizardState::MissingItem> { { Kind::remoteNameTaken, {} } }));
    QVERIFY(!state.isPageComplete(NewRemoteWizardState::namePage));
    // Names are compared whole and with case, as the engine keeps them.
    state.setRemoteName(QStringLiteral("My sftp"));
    QVERIFY(!state.isRemoteNameTaken());
    QVERIFY(state.missingItems().isEmpty());
    // Without a backend two things are wrong at once, and the list must give the backend first and
    // the name after it.
    state.clearSelection();
    state.setRemoteName(QStringLiteral("photos"));
    QCOMPARE(state.missingItems(),
        (QList<NewRemoteWizardState::MissingItem> { { Kind::selectProvider, {} }, { Kind::remoteNameTaken, {} } }));

    // The second argument names the remote being edited. Its own entry among the stored names must
    // not count as a clash.
    NewRemoteWizardState editing(catalogue(), QStringLiteral("photos"));
    editing.setExistingRemoteNames({ QStringLiteral("photos") });
    QVERIFY(!editing.isRemoteNameTaken());
}

// The shown list holds catalogue indexes, while a selection is made by the row in that list. The
// test keeps the two apart by filtering before it selects.
void TestNewRemoteWizardState::searchAndSelection()
{
    NewRemoteWizardState state(catalogue());
    QCOMPARE(state.shownList(), (QList<int> { 0, 1, 2 }));
    state.filterSearchResults(QStringLiteral("DRIVE"));
    // By name ("clouddrive") and by description ("Local DRIVE"), in catalogue order.
    QCOMPARE(state.shownList(), (QList<int> { 1, 2 }));
    state.onSelectedProvider(0);
    // The list is now { 1, 2 }, so row 0 is catalogue entry 1, the disk. Row 0 taken as a
    // catalogue index would give the store.
    QCOMPARE(state.selectedBackend().Name, QStringLiteral("disk"));
    optionNamed(state, QStringLiteral("path")).controller = QStringLiteral("/typed");
    // A second click on the selected row starts from the defaults again.
    state.onSelectedProvider(0);
    QCOMPARE(optionNamed(state, QStringLiteral("path")).controller, QStringLiteral("default of path"));
    optionNamed(state, QStringLiteral("path")).controller = QStringLiteral("/typed");
    // A change of the search clears the selection and its values.
    state.filterSearchResults(QStringLiteral("DRIV"));
    QVERIFY(!state.selectedRow());
    QVERIFY(!state.hasSelectedBackend());
    state.onSelectedProvider(0);
    QCOMPARE(optionNamed(state, QStringLiteral("path")).controller, QStringLiteral("default of path"));
    // The wizard's copy is its own: the catalogue it was made from stays at its defaults.
    QCOMPARE(catalogue().at(1).Options.at(0).controller, QStringLiteral("default of path"));
    state.filterSearchResults(QStringLiteral("nothing like it"));
    QVERIFY(state.shownList().isEmpty());
}

// Pages are numbered from 1 to 4. Moving between them is separate from whether they are complete,
// so the test walks through them with items still missing.
void TestNewRemoteWizardState::pagesAndMissingItems()
{
    using Kind = NewRemoteWizardState::MissingItem::Kind;
    NewRemoteWizardState state(catalogue());
    QCOMPARE(state.currentPage(), 1);
    state.previousPage();
    QCOMPARE(state.currentPage(), 1);
    // Next checks nothing: page 2 without a backend lists no options.
    state.nextPage();
    QCOMPARE(state.currentPage(), 2);
    QVERIFY(state.visibleOptions().isEmpty());
    QCOMPARE(state.missingItems(),
        (QList<NewRemoteWizardState::MissingItem> { { Kind::selectProvider, {} }, { Kind::remoteName, {} } }));
    QVERIFY(!state.isPageComplete(1));
    // An options page without a backend has nothing to list, yet it must not pass as complete.
    QVERIFY(!state.isPageComplete(2));
    state.setRemoteName(QStringLiteral("mine"));
    QCOMPARE(state.missingItems(), (QList<NewRemoteWizardState::MissingItem> { { Kind::selectProvider, {} } }));
    // This page depends on the name alone: it is complete although no backend is selected.
    QVERIFY(state.isPageComplete(3));
    state.onSelectedProvider(1);
    // The field starts with its default, so it has to be emptied before the required option is
    // reported.
    optionNamed(state, QStringLiteral("path")).controller.clear();
    QCOMPARE(
        state.missingItems(), (QList<NewRemoteWizardState::MissingItem> { { Kind::option, QStringLiteral("path") } }));
    optionNamed(state, QStringLiteral("path")).controller = QStringLiteral("/data");
    QVERIFY(state.missingItems().isEmpty());
    QVERIFY(state.isPageComplete(1) && state.isPageComplete(2) && state.isPageComplete(3));
    // Nothing is missing any more, and still the last page does not report itself complete.
    QVERIFY(!state.isPageComplete(4));
    // The wizard is on page 2, so three steps would lead to 5; it must stop at 4.
    state.nextPage();
    state.nextPage();
    state.nextPage();
    QCOMPARE(state.currentPage(), 4);
    state.setCurrentPage(2);
    QCOMPARE(state.currentPage(), 2);
}

void TestNewRemoteWizardState::storedConfigurationFillsTheBackend()
{
    NewRemoteWizardState state(catalogue(), QStringLiteral("bucket"));
    QVERIFY(state.isEditMode());
    QCOMPARE(state.remoteName(), QStringLiteral("bucket"));
    // The number and the boolean are there to check the conversion: the fields hold text, so 7
    // must arrive as "7" and true as "true".
    Json stored = Json::parse(R"({"type":"store","provider":"AWS","aws_region":"eu-west-1","everyone":7,
        "unlisted":true,"remoteName":"bucket"})");
    // The result is the row of the backend named by "type", or no value if there is none. The
    // expected side is spelt as an optional because QCOMPARE wants both sides to have the same
    // type.
    QCOMPARE(state.applyStoredConfiguration(stored), std::optional<int>(0));
    QCOMPARE(state.selectedBackend().Name, QStringLiteral("store"));
    QCOMPARE(optionNamed(state, QStringLiteral("provider")).controller, QStringLiteral("AWS"));
    QCOMPARE(optionNamed(state, QStringLiteral("aws_region")).controller, QStringLiteral("eu-west-1"));
    QCOMPARE(optionNamed(state, QStringLiteral("everyone")).controller, QStringLiteral("7"));
    QCOMPARE(optionNamed(state, QStringLiteral("unlisted")).controller, QStringLiteral("true"));
    // An option that the stored configuration does not mention keeps its default.
    QCOMPARE(
        optionNamed(state, QStringLiteral("shared_endpoint")).controller, QStringLiteral("default of shared_endpoint"));
    // The stored backend's row is the selected one even after a search moved the rows.
    NewRemoteWizardState searched(catalogue(), QStringLiteral("d"));
    searched.filterSearchResults(QStringLiteral("DRIVE"));
    // In the catalogue the disk is entry 1, but the search leaves { 1, 2 }, so its row is 0. The
    // result is a row of the shown list, not a catalogue index.
    QCOMPARE(searched.applyStoredConfiguration(Json::parse(R"({"type":"disk","path":"/x"})")), std::optional<int>(0));
}

// Valid and taken are separate answers: "sftp1 " is both invalid and taken, while "box" is valid
// and still taken.
void TestNewRemoteWizardState::remoteNamesTheEngineCanKeepApart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("taken"); // beside the stored "sftp1" and "box " (stored by an old engine)
    QTest::newRow("plain") << "photos" << true << false;
    QTest::newRow("every allowed sign") << "a_b-c.d+e@f g" << true << false;
    QTest::newRow("letters of any script") << QStringLiteral("Фото 写真") << true << false;
    QTest::newRow("dash inside") << "my-sftp" << true << false;
    // Blanks at either end make a name invalid, and they are ignored when looking for a namesake,
    // so this one also clashes with "sftp1".
    QTest::newRow("trailing blank") << "sftp1 " << false << true;
    QTest::newRow("leading blank") << " sftp1" << false << true;
    // A dash is refused only at the front; "my-sftp" above passes.
    QTest::newRow("leading dash") << "-sftp" << false << false;
    QTest::newRow("colon") << "a:b" << false << false;
    QTest::newRow("slash") << "a/b" << false << false;
    // Blanks inside a name are allowed, as in "a_b-c.d+e@f g", but other white space such as a tab
    // is not.
    QTest::newRow("tab inside") << "a\tb" << false << false;
    // The stored name is "box " with a blank at its end. The comparison has to trim the stored
    // side as well, or the two would be kept as different remotes.
    QTest::newRow("namesake of a blank-ended stored name") << "box" << true << true;
    QTest::newRow("namesake") << "sftp1" << true << true;
}

void TestNewRemoteWizardState::remoteNamesTheEngineCanKeepApart()
{
    using Kind = NewRemoteWizardState::MissingItem::Kind;
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QFETCH(bool, taken);
    NewRemoteWizardState state(catalogue());
    state.setExistingRemoteNames({ QStringLiteral("sftp1"), QStringLiteral("box ") });
    // With the backend that has no options, the name is the only thing that can be missing.
    state.onSelectedProvider(2);
    state.setRemoteName(name);
    QCOMPARE(state.isRemoteNameValid(), valid);
    QCOMPARE(state.isRemoteNameTaken(), taken);
    QCOMPARE(state.isPageComplete(NewRemoteWizardState::namePage), valid && !taken);
    const QList<NewRemoteWizardState::MissingItem> missing = state.missingItems();
    // An invalid name is reported as just that, even when it is taken too: "sftp1 " must give one
    // item and not two.
    if (!valid)
        QCOMPARE(missing, (QList<NewRemoteWizardState::MissingItem> { { Kind::remoteNameInvalid, {} } }));
    else if (taken)
        QCOMPARE(missing, (QList<NewRemoteWizardState::MissingItem> { { Kind::remoteNameTaken, {} } }));
    else
        QVERIFY(missing.isEmpty());
    // The remote being edited keeps the name it has.
    NewRemoteWizardState editing(catalogue(), name);
    // This must hold for names such as "a:b" as well, which a new remote may not take: the rule
    // does not apply to a name that is already in use by the remote being edited.
    QVERIFY(editing.isRemoteNameValid());
}

// Follows secrets both ways. On loading, a stored secret leaves its field empty and only sets a
// mark that a value is kept. On sending, a marked field that is still empty is left out, so the
// stored value stays as it is.
void TestNewRemoteWizardState::storedSecretsNeverReachAField()
{
    ProviderItem dav;
    dav.Name = QStringLiteral("dav");
    Option url = option(QStringLiteral("url"), QString(), true);
    Option pass = option(QStringLiteral("pass"), QString(), true);
    // An option counts as secret in more than one way: this one through IsPassword, the token
    // below through Sensitive, and two others through their names alone.
    pass.IsPassword = true;
    Option token = option(QStringLiteral("token"), QString());
    token.Sensitive = true;
    // Its stored value is an empty string, so there is nothing to keep and the mark must stay off.
    Option empty = option(QStringLiteral("other_pass"), QString());
    empty.IsPassword = true;
    // Engines before 1.64 mark neither as secret; the names say so.
    Option key = option(QStringLiteral("secret_access_key"), QString());
    Option bearer = option(QStringLiteral("bearer_token"), QString());
    // The counterexample: a switch whose name speaks of authentication but which is no secret, so
    // its stored "true" must appear in the field.
    Option flag = option(QStringLiteral("env_auth"), QString());
    flag.Type = QStringLiteral("bool");
    dav.Options = { url, pass, token, empty, key, bearer, flag };
    NewRemoteWizardState state({ dav }, QStringLiteral("nas"));
    // The token's value is itself JSON, written as a string with escaped quotes, so it arrives as
    // text and not as a nested object.
    state.applyStoredConfiguration(Json::parse(
        R"({"type":"dav","url":"https://nas/dav","pass":"rYRMZOS9VRc_699FAHs2ahiE0CQkaQ","token":"{\"access\":\"x\"}",
            "other_pass":"","secret_access_key":"AKIAclear","bearer_token":"eyJclear","env_auth":"true"})"));
    const Option &p = optionNamed(state, QStringLiteral("pass"));
    QVERIFY(p.controller.isEmpty());
    QVERIFY(p.keepsStoredValue);
    QVERIFY(optionNamed(state, QStringLiteral("token")).controller.isEmpty());
    QVERIFY(optionNamed(state, QStringLiteral("token")).keepsStoredValue);
    QVERIFY(!optionNamed(state, QStringLiteral("other_pass")).keepsStoredValue);
    // Nothing but the name was set on these two, so they show that the recognition by name leads
    // to the same treatment as the two flags.
    for (const char *name : { "secret_access_key", "bearer_token" }) {
        QVERIFY(optionNamed(state, QLatin1String(name)).isSecret());
        QVERIFY(optionNamed(state, QLatin1String(name)).controller.isEmpty());
        QVERIFY(optionNamed(state, QLatin1String(name)).keepsStoredValue);
    }
    QVERIFY(!optionNamed(state, QStringLiteral("env_auth")).isSecret());
    QCOMPARE(optionNamed(state, QStringLiteral("env_auth")).controller, QStringLiteral("true"));
    // The kept password fills the required field.
    state.setProviderValue(QString());
    // "pass" is required and its field is empty, so it would be missing if the kept value did not
    // count. The url is filled from the configuration, and the name "nas" came with the edit mode.
    QVERIFY(state.missingItems().isEmpty());
    // Untouched secrets are not sent, so the engine keeps them; a typed one is.
    Json sent = state.selectedBackend().parameters();
    QVERIFY(!sent.contains("pass"));
    QVERIFY(!sent.contains("token"));
    QVERIFY(!sent.contains("secret_access_key"));
    QVERIFY(!sent.contains("bearer_token"));
    // An empty secret never stored is not sent either: the engine would store it obscured.
    QVERIFY(!sent.contains("other_pass"));
    // The stored url, unchanged, is the engine's already; changed, it is sent as typed.
    QVERIFY(!sent.contains("url"));
    optionNamed(state, QStringLiteral("url")).controller = QStringLiteral("https://nas/dav2 ");
    // The blank at the end must survive, so values are not trimmed. parameters() is called again
    // each time because the object returned earlier does not follow later edits.
    QVERIFY(state.selectedBackend().parameters()["url"] == Json("https://nas/dav2 "));
    optionNamed(state, QStringLiteral("pass")).controller = QStringLiteral("new secret");
    sent = state.selectedBackend().parameters();
    QVERIFY(sent["pass"] == Json("new secret"));
    // Emptied again, the stored one is kept rather than erased.
    optionNamed(state, QStringLiteral("pass")).controller.clear();
    // An empty field with the mark set means "unchanged". Clearing the field is therefore no way
    // to delete a stored secret.
    QVERIFY(!state.selectedBackend().parameters().contains("pass"));
    // A copy (another selection of the same backend) starts with nothing kept.
    QVERIFY(!Option::copy(optionNamed(state, QStringLiteral("pass"))).keepsStoredValue);
}

// A stored remote whose backend is not in the catalogue must leave the wizard without a selection
// instead of picking some other backend.
void TestNewRemoteWizardState::storedConfigurationOfUnknownType()
{
    NewRemoteWizardState state(catalogue(), QStringLiteral("old"));
    // An optional holding row 0 counts as true, so the negation passes only when there is no value
    // at all.
    QVERIFY(!state.applyStoredConfiguration(Json::parse(R"({"type":"gone","remoteName":"old"})")));
    QVERIFY(!state.hasSelectedBackend());
    // A configuration without any "type" is treated in the same way as one with an unknown type.
    QVERIFY(!state.applyStoredConfiguration(Json::object()));
    QVERIFY(!state.hasSelectedBackend());
    // The selection is the first thing asked for, so the user is led back to choosing a backend.
    // first() needs a list that is not empty, which the missing backend ensures.
    QCOMPARE(state.missingItems().first().kind, NewRemoteWizardState::MissingItem::Kind::selectProvider);
}

// Runs the tests without any application object, so nothing tested here may rely on an event loop.
QTEST_APPLESS_MAIN(TestNewRemoteWizardState)
#include "tst_new_remote_wizard_state.moc"
