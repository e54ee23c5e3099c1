// The configJson text of a saved sync job: its written form, and how the editor, the job
// runner and the dry run each read a text, with their own defaults and required keys.
#include "model/sync_job_config.h"

#include <QTest>

namespace
{

// The quotes keep two cases apart: '' is a limit that applies with an empty text, and - is no
// limit at all.
QString limit(const std::optional<QString> &v)
{
    return v ? QStringLiteral("'%1'").arg(*v) : QStringLiteral("-");
}

// Puts the options a run uses into one line, so a row can state the expected result as plain text.
// Limits go through applied(), which joins text and flag; the unfiltered limit texts and the
// user's own excludeRules are not shown.
QString summary(const SyncOptions &o)
{
    // The last arg call takes four texts at once. They are filled in together, so a rule or limit
    // that happens to contain something like %1 is not taken for another placeholder.
    return QStringLiteral("empty=%1 transfers=%2 streams=%3 checkers=%4 retries=%5 resync=%6 sum=%7 force=%8 "
                          "rules=[%9] age=%10 depth=%11 size=%12")
        .arg(int(o.createEmptyDir))
        .arg(o.transfers)
        .arg(o.multiThreadStreams)
        .arg(o.checkers)
        .arg(o.retries)
        .arg(int(o.resync))
        .arg(int(o.checkSum))
        .arg(int(o.force))
        .arg(o.excludeRulesEnabled.join(QLatin1Char(',')), limit(o.maxAge.applied()), limit(o.maxDepth.applied()),
            limit(o.maxSize.applied()));
}

// What a reader makes of the text, in one line, or "error: " and the reason.
QString readWith(const QString &reader, const QString &text)
{
    // A name other than "editor" or "runner" selects the dry run, so a misspelt reader in a row
    // would not be reported as such.
    const SyncConfigReader &r = reader == QLatin1String("editor") ? SyncConfigReader::editor
        : reader == QLatin1String("runner")                       ? SyncConfigReader::runner
                                                                  : SyncConfigReader::dryRun;
    // Success and failure both become text, so one expected column serves for both. Exceptions
    // other than SyncJobConfigError are not caught here.
    try {
        return summary(SyncJobConfig::fromConfigJson(text, r).options);
    } catch (const SyncJobConfigError &e) {
        return QStringLiteral("error: ") + e.text();
    }
}

} // namespace

// Three groups of tests: the written text and its way back, the three readers on the same texts,
// and the conversion of a typed duration.
class TestSyncJobConfig : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void writtenWithEveryDefaultAndReadBack();
    void everyKeyTravels();
    void readers_data();
    void readers();
    void engineDuration_data();
    void engineDuration();
};

void TestSyncJobConfig::writtenWithEveryDefaultAndReadBack()
{
    SyncJobConfig config;
    config.options.excludeRulesEnabled = { QStringLiteral("*.gdoc"), QStringLiteral("*.boxnote") };
    const QString text = config.toConfigJson();
    // Compares the entire text, so key names, key order and the writing of defaults are all fixed.
    // Some keys differ from the field names: checkers is written as numEqualityCheckers and resync
    // as resyncEnabled.
    QCOMPARE(text,
        QStringLiteral(R"({"source":null,"sourcePath":"","target":null,"targetPath":"","syncDirection":0,)"
                       R"("createEmptyDir":true,"transfers":4,"multiThreadStreams":4,"numEqualityCheckers":8,)"
                       R"("resyncEnabled":false,"checkSumEnabled":false,"forceSync":false,"retries":3,)"
                       R"("maxSize":"","maxSizeEnabled":false,"maxAge":"","maxAgeEnabled":false,"maxDepth":"",)"
                       R"("maxDepthEnabled":false,"excludeRules":[],"excludeRulesEnabled":["*.gdoc","*.boxnote"]})"));
    // Without a second argument the text is read as the editor reads it.
    SyncJobConfig back = SyncJobConfig::fromConfigJson(text);
    // A null endpoint reads as the editor's empty text.
    QCOMPARE(back.source, QString());
    QCOMPARE(back.target, QString());
    // Null endpoints come back as empty texts, which do not equal an unset optional. They are put
    // back by hand so that the final comparison covers the other fields.
    back.source = std::nullopt;
    back.target = std::nullopt;
    QCOMPARE(back, config);
}

// The values set here differ from the defaults, so a key lost in writing or reading comes back as
// its default and breaks the final comparison.
void TestSyncJobConfig::everyKeyTravels()
{
    SyncJobConfig c;
    c.source = QStringLiteral("/");
    // Letters outside ASCII check that the text survives encoding; the quoted rule further down
    // does the same for escaping.
    c.sourcePath = QStringLiteral("/home/ann/Fotos «2024»");
    c.target = QStringLiteral("box");
    c.targetPath = QStringLiteral("/backup");
    c.syncDirection = 1;
    c.options.createEmptyDir = false;
    c.options.transfers = 16;
    // Zero is a real setting and must not be replaced by the default of 4.
    c.options.multiThreadStreams = 0;
    c.options.checkers = 2;
    c.options.resync = true;
    c.options.checkSum = true;
    c.options.force = true;
    c.options.retries = 7;
    // maxSize and maxDepth have a text while their flags stay off, and maxAge has both. Text and
    // flag must travel separately, so that a switched-off limit keeps what was typed.
    c.options.maxSize.text = QStringLiteral("100");
    c.options.maxAge = { QStringLiteral("2y30d"), true };
    c.options.maxDepth.text = QStringLiteral("3");
    c.options.excludeRules = { QStringLiteral("*.iso"), QStringLiteral("\"quoted\"") };
    c.options.excludeRulesEnabled = { QStringLiteral("*.iso") };
    const QString text = c.toConfigJson();
    // Compact: no blank or line break between tokens.
    QVERIFY(!text.contains(QLatin1String("\": ")) && !text.contains(QLatin1String(", \"")));
    QVERIFY(!text.contains(QLatin1Char('\n')));
    QCOMPARE(SyncJobConfig::fromConfigJson(text), c);
}

// Rows of reader, text and expected line. The same text is often given to several readers, because
// they differ in the keys they require and in the defaults they fill in.
void TestSyncJobConfig::readers_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // The editor requires no key, so an empty object gives this complete set of defaults.
    const QString editorDefaults = QStringLiteral(
        "empty=1 transfers=4 streams=4 checkers=8 retries=3 resync=0 sum=0 force=0 rules=[] age=- depth=- size=-");
    QTest::newRow("{} editor") << "editor"
                               << "{}" << editorDefaults;
    // The runner requires createEmptyDir, while the dry run in the next row requires
    // excludeRulesEnabled. Neither asks for the other's key, as the rows with just one of them
    // show.
    QTest::newRow("{} runner") << "runner"
                               << "{}"
                               << "error: configJson: 'createEmptyDir' is missing";
    QTest::newRow("{} dry run") << "dryRun"
                                << "{}"
                                << "error: configJson: 'excludeRulesEnabled' is missing";

    // Null counts as a missing key: the editor fills in its default, and the runner reports the
    // key as missing instead of as a wrong type.
    const QString nulls = QStringLiteral(R"({"createEmptyDir":null,"transfers":null,"excludeRulesEnabled":null})");
    QTest::newRow("nulls editor") << "editor" << nulls << editorDefaults;
    QTest::newRow("nulls runner") << "runner" << nulls << "error: configJson: 'createEmptyDir' is missing";

    // With just its required key, the runner uses 0 streams where the editor uses 4. The missing
    // rules become an empty list.
    const QString flagOnly = QStringLiteral(R"({"createEmptyDir":true})");
    QTest::newRow("numbers missing runner")
        << "runner" << flagOnly
        << "empty=1 transfers=4 streams=0 checkers=8 retries=3 resync=0 sum=0 force=0 rules=[] age=- depth=- size=-";
    // The dry run has defaults of its own: empty directories off and 1 retry, against on and 3 in
    // the editor.
    const QString rulesOnly = QStringLiteral(R"({"excludeRulesEnabled":[]})");
    QTest::newRow("numbers missing dry run")
        << "dryRun" << rulesOnly
        << "empty=0 transfers=4 streams=4 checkers=8 retries=1 resync=0 sum=0 force=0 rules=[] age=- depth=- size=-";

    // Limit texts apply only while their flag is on.
    const QString limitsOff = QStringLiteral(R"({"createEmptyDir":false,"excludeRulesEnabled":["*.tmp","~*"],)"
                                             R"("maxSize":"100","maxAge":"30d","maxDepth":"2","resyncEnabled":true,)"
                                             R"("checkSumEnabled":true,"forceSync":true,"transfers":9,"retries":0})");
    // The placeholder stands for streams, which the text leaves out, so it is the one value that
    // differs between readers: 4, 0 and 4. A retries value of 0 is kept as given.
    const QString offExpected = QStringLiteral(
        "empty=0 transfers=9 streams=%1 checkers=8 retries=0 resync=1 sum=1 force=1 rules=[*.tmp,~*] age=- depth=- "
        "size=-");
    QTest::newRow("limits off editor") << "editor" << limitsOff << offExpected.arg(4);
    QTest::newRow("limits off runner") << "runner" << limitsOff << offExpected.arg(0);
    QTest::newRow("limits off dry run") << "dryRun" << limitsOff << offExpected.arg(4);

    // The same kind of texts with their flags on: now they show in quotes, and the runner and dry
    // run apply them alike.
    const QString limitsOn = QStringLiteral(R"({"createEmptyDir":true,"excludeRulesEnabled":[],"maxSize":"100",)"
                                            R"("maxSizeEnabled":true,"maxAge":"30d","maxAgeEnabled":true,)"
                                            R"("maxDepth":"2","maxDepthEnabled":true})");
    QTest::newRow("limits on runner")
        << "runner" << limitsOn
        << "empty=1 transfers=4 streams=0 checkers=8 retries=3 resync=0 sum=0 force=0 rules=[] age='30d' depth='2' "
           "size='100'";
    QTest::newRow("limits on dry run")
        << "dryRun" << limitsOn
        << "empty=1 transfers=4 streams=4 checkers=8 retries=1 resync=0 sum=0 force=0 rules=[] age='30d' depth='2' "
           "size='100'";

    // An enabled limit without its text: no limit for the runner; the dry run requires age
    // and size, not depth.
    const QString enabledWithout = QStringLiteral(
        R"({"createEmptyDir":true,"excludeRulesEnabled":[],"maxAgeEnabled":true,"maxDepthEnabled":true})");
    QTest::newRow("enabled without text runner")
        << "runner" << enabledWithout
        << "empty=1 transfers=4 streams=0 checkers=8 retries=3 resync=0 sum=0 force=0 rules=[] age=- depth=- size=-";
    // maxDepthEnabled also lacks its text here, but the dry run complains about maxAge alone, as
    // depth is not required.
    QTest::newRow("enabled age without text dry run")
        << "dryRun" << enabledWithout << "error: configJson: 'maxAge' is missing";
    // Required means that the key is present: the empty maxSize passes and applies as '', while
    // the missing depth text leaves no limit.
    const QString depthWithout
        = QStringLiteral(R"({"excludeRulesEnabled":[],"maxDepthEnabled":true,"maxSizeEnabled":true,"maxSize":""})");
    QTest::newRow("enabled depth without text dry run")
        << "dryRun" << depthWithout
        << "empty=0 transfers=4 streams=4 checkers=8 retries=1 resync=0 sum=0 force=0 rules=[] age=- depth=- size=''";

    // A run reads neither the endpoints, nor the user's own rules, nor a limit's text while
    // the limit is off: a wrong type there fails the editor alone.
    const QString unread = QStringLiteral(R"({"createEmptyDir":true,"excludeRulesEnabled":[],"source":5,)"
                                          R"("syncDirection":"1","excludeRules":"*.iso","maxAge":30})");
    // Several keys have a wrong type here, and the message names source.
    QTest::newRow("unread by a run editor")
        << "editor" << unread << "error: configJson: type 'number' is not a subtype of type 'String' of 'source'";
    QTest::newRow("unread by a run runner")
        << "runner" << unread
        << "empty=1 transfers=4 streams=0 checkers=8 retries=3 resync=0 sum=0 force=0 rules=[] age=- depth=- size=-";
    QTest::newRow("unread by a run dry run")
        << "dryRun" << unread
        << "empty=1 transfers=4 streams=4 checkers=8 retries=1 resync=0 sum=0 force=0 rules=[] age=- depth=- size=-";

    // Wrong types and texts that are no object fail every reader.
    for (const char *reader : { "editor", "runner", "dryRun" }) {
        // The loop gives fifteen rows, five for each reader. The plain char pointer is kept for
        // addRow, which formats row names in printf style; the QString fills the column.
        const QString r = QLatin1String(reader);
        // The texts with an object hold both required keys, so no reader can fail on a missing key
        // before it gets to the wrong type.
        QTest::addRow("string number %s", reader)
            << r << R"({"createEmptyDir":true,"excludeRulesEnabled":[],"transfers":"4"})"
            << "error: configJson: type 'string' is not a subtype of type 'int' of 'transfers'";
        // Fractions are refused, not cut: 1.5 retries is an error.
        QTest::addRow("fraction %s", reader)
            << r << R"({"createEmptyDir":true,"excludeRulesEnabled":[],"retries":1.5})"
            << "error: configJson: type 'number' is not a subtype of type 'int' of 'retries'";
        QTest::addRow("text flag %s", reader)
            << r << R"({"createEmptyDir":"true","excludeRulesEnabled":[]})"
            << "error: configJson: type 'string' is not a subtype of type 'bool' of 'createEmptyDir'";
        // The list itself has the right type, so the message speaks of the element inside it.
        QTest::addRow("rule of wrong type %s", reader)
            << r << R"({"createEmptyDir":true,"excludeRulesEnabled":[1]})"
            << "error: configJson: 'excludeRulesEnabled' holds a number, not a text";
        QTest::addRow("array %s", reader) << r << "[]"
                                          << "error: configJson: not a JSON object but array";
    }
}

void TestSyncJobConfig::readers()
{
    QFETCH(QString, reader);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // Both sides are single lines, so a failure shows the complete set of options next to the
    // expected one.
    QCOMPARE(readWith(reader, text), expected);
}

// A typed duration can go three ways. Whole numbers with the units y, d, h, m and s are added up
// and rewritten as hours, minutes and seconds; other forms that rclone reads itself are passed on
// unchanged; the rest is refused, shown as an empty text.
void TestSyncJobConfig::engineDuration_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected"); // empty: refused

    // A year is 365 days: 2 x 365 + 30 = 760 days, times 24 is 18240, plus 12 is 18252 hours.
    QTest::newRow("the editor's example") << "2y30d12h30m45s"
                                          << "18252h30m45s";
    // 24 + 12 = 36 hours. Minutes and seconds are written even when they are zero.
    QTest::newRow("days and hours") << "1d12h"
                                    << "36h0m0s";
    QTest::newRow("days") << "30d"
                          << "720h0m0s";
    // Minutes carry over into hours, since 90 = 60 + 30.
    QTest::newRow("minutes past an hour") << "90m"
                                          << "1h30m0s";
    QTest::newRow("seconds") << "45s"
                             << "0h0m45s";
    // Blanks at the ends are dropped before reading; 2 x 365 x 24 = 17520.
    QTest::newRow("blanks around") << "  2y "
                                   << "17520h0m0s";
    // Units may come in any order, and the output puts them back into hours, minutes, seconds.
    QTest::newRow("any order") << "30m1h"
                               << "1h30m0s";
    QTest::newRow("empty") << ""
                           << "";
    // What rclone's own duration reader takes goes as typed: a Go duration first, then one
    // number with a suffix of its own, then a date.
    QTest::newRow("seconds without a unit") << "30"
                                            << "30";
    // Case matters: M is months and goes through as typed, while m is minutes and is rewritten.
    QTest::newRow("months of 30 days") << "1M"
                                       << "1M";
    QTest::newRow("weeks") << "1w"
                           << "1w";
    // A fraction does not fit the whole-number form, so the text is left as it is.
    QTest::newRow("a fraction of days") << "1.5d"
                                        << "1.5d";
    QTest::newRow("a fraction of years") << "0.5y"
                                         << "0.5y";
    QTest::newRow("a Go duration with a fraction") << "1.5h"
                                                   << "1.5h";
    // Here ms is one unit; it must not be read as minutes followed by seconds.
    QTest::newRow("milliseconds") << "1500ms"
                                  << "1500ms";
    QTest::newRow("an exponent") << "1e3"
                                 << "1e3";
    QTest::newRow("a bare zero") << "0"
                                 << "0";
    QTest::newRow("no limit") << "off"
                              << "off";
    QTest::newRow("a date") << "2026-01-01"
                            << "2026-01-01";
    QTest::newRow("a date and time") << "2026-01-01 08:30:00"
                                     << "2026-01-01 08:30:00";
    QTest::newRow("a date and time with T") << "2026-01-01T08:30:00"
                                            << "2026-01-01T08:30:00";
    // The zone offset is kept as typed, with no conversion to UTC.
    QTest::newRow("RFC 3339 with a zone") << "2026-01-01T08:30:00+01:00"
                                          << "2026-01-01T08:30:00+01:00";
    QTest::newRow("RFC 3339 in UTC with a fraction") << "2026-01-01T08:30:00.5Z"
                                                     << "2026-01-01T08:30:00.5Z";
    // The shape of a date is not enough: the day has to exist in the calendar, and the hour in the
    // next row has to be below 24.
    QTest::newRow("no day 30 in February") << "2026-02-30"
                                           << "";
    QTest::newRow("no hour 24") << "2026-01-01 24:00:00"
                                << "";
    // A zone is accepted in the form with T, as above, but not after a blank.
    QTest::newRow("a zone without T") << "2026-01-01 08:30:00Z"
                                      << "";
    // A week suffix is allowed for a single number alone, so two parts cannot be combined.
    QTest::newRow("two suffixes of the engine's own") << "1w2d"
                                                      << "";
    // 1.5d on its own passes unchanged, but together with a second unit it fits neither the
    // whole-number form nor the form with a single suffix.
    QTest::newRow("a fraction among whole units") << "1.5d12h"
                                                  << "";
    QTest::newRow("a unit alone") << "d"
                                  << "";
    QTest::newRow("no number") << "abc"
                               << "";
    // Common number parsers accept "inf" as a value, so a number followed by d is not enough; it
    // has to be finite.
    QTest::newRow("infinity") << "infd"
                              << "";
    QTest::newRow("a bracket") << "["
                               << "";
    // Go keeps a duration as 64-bit nanoseconds, about 106751 days at most. 4000 months of 30 days
    // are 120000 days, which is too long.
    QTest::newRow("beyond what the engine holds in months") << "4000M"
                                                            << "";
    // Blanks are dropped at the ends only; one between two units refuses the text.
    QTest::newRow("blank inside") << "1d 12h"
                                  << "";
    // 300 x 8760 = 2628000 hours, above the limit of about 2562047 hours.
    QTest::newRow("beyond what the engine holds") << "300y"
                                                  << "";
    // 292 x 8760 = 2557920 hours, which still fits, so this row and the one before it enclose the
    // limit.
    QTest::newRow("just within") << "292y"
                                 << "2557920h0m0s";
}

void TestSyncJobConfig::engineDuration()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    // The leading :: is needed because the slot has the same name and would hide the free
    // function. value_or turns a refusal into the empty text used in the rows.
    QCOMPARE(::engineDuration(typed).value_or(QString()), expected);
}

// Runs without an application object of any kind, so the configuration and duration code must not
// come to depend on one.
QTEST_APPLESS_MAIN(TestSyncJobConfig)
#include "tst_sync_job_config.moc"
