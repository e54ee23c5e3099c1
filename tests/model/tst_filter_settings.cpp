// The exclude-rule tree of the sync-job editor: the bundled patterns, the marks after taps,
// adding and removing the user's rules, and restoring a stored job's marks by name.
#include "model/filter_settings.h"
#include "model/filter_tree_model.h"
#include "util/app_log.h"

#include <QSet>
#include <QSignalSpy>
#include <QTest>

namespace
{

// The order matters: these are the eight Google Docs rules followed by the two Box Docs rules, as
// in the tree, and the cases below cut the list at position 8.
const QStringList kDefaultRules { QStringLiteral(".gdoc"), QStringLiteral(".gdraw"), QStringLiteral(".gjam"),
    QStringLiteral(".gform"), QStringLiteral(".gscript"), QStringLiteral(".gsheet"), QStringLiteral(".gslides"),
    QStringLiteral(".gtable"), QStringLiteral(".boxnote"), QStringLiteral(".webdoc") };

// The index is a position in the built-in list, so 0 is Music and 2 is Image. The names keep the
// tree's order.
QStringList patternsOf(int category)
{
    QStringList names;
    for (const FilterTreeNode &rule : builtInFilterCategories().at(category).children) {
        names.append(rule.name);
    }
    return names;
}

// One character per category in tree order: 'x' checked, '~' indeterminate, '.' neither.
QString marks(const FilterSettings &settings)
{
    QString result;
    for (const FilterTreeNode &category : settings.filterTreeRoots) {
        // Indeterminate is tested first, so it wins whatever isChecked says at the same time.
        result += category.isIndeterminate ? QLatin1Char('~')
            : category.isChecked           ? QLatin1Char('x')
                                           : QLatin1Char('.');
    }
    return result;
}

int categoryNamed(const FilterSettings &settings, const QString &name)
{
    for (int i = 0; i < settings.filterTreeRoots.size(); ++i) {
        if (settings.filterTreeRoots.at(i).name == name) {
            return i;
        }
    }
    return -1;
}

int ruleNamed(const FilterTreeNode &category, const QString &name)
{
    for (int i = 0; i < category.children.size(); ++i) {
        if (category.children.at(i).name == name) {
            return i;
        }
    }
    return -1;
}

// Steps, one a string: "tap <category>", "tap <category>/<rule>", "add <text>" (the rest of
// the string is the rule field, spaces and all), "remove Others/<index>", and
// "restore <excludeRules>|<excludeRulesEnabled>" with the names of each list joined by ",".
void run(FilterSettings &settings, const QString &step)
{
    // Only the first space separates, so "add  *.tmp " yields the argument " *.tmp " with both its
    // outer spaces, and "add " yields an empty one.
    const qsizetype space = step.indexOf(QLatin1Char(' '));
    const QString verb = space < 0 ? step : step.left(space);
    const QString argument = space < 0 ? QString() : step.mid(space + 1);
    if (verb == QLatin1String("tap")) {
        const qsizetype slash = argument.indexOf(QLatin1Char('/'));
        const int category = categoryNamed(settings, slash < 0 ? argument : argument.left(slash));
        // A failed QVERIFY2 returns from this helper only, not from the test that called it, so
        // the caller has to ask whether a step failed.
        QVERIFY2(category >= 0, qPrintable(step));
        if (slash < 0) {
            settings.toggleChecked(category);
            return;
        }
        const int rule = ruleNamed(settings.filterTreeRoots.at(category), argument.mid(slash + 1));
        QVERIFY2(rule >= 0, qPrintable(step));
        settings.toggleChecked(category, rule);
    } else if (verb == QLatin1String("add")) {
        settings.filterRuleController = argument;
        settings.addRule();
        // Adding a rule leaves the text in the field, which is why a second add of the same text
        // is possible.
        QCOMPARE(settings.filterRuleController, argument);
    } else if (verb == QLatin1String("remove")) {
        // Only the number after the slash is read; the category is always Others. The index is
        // passed on unchecked, so that a case can try one that is out of range.
        settings.removeRule(settings.othersIndex(), argument.section(QLatin1Char('/'), 1).toInt());
    } else if (verb == QLatin1String("restore")) {
        // Splitting an empty text would give a list with one empty name in it, which is not the
        // same as no names.
        const auto list
            = [](const QString &text) { return text.isEmpty() ? QStringList() : text.split(QLatin1Char(',')); };
        settings.restoreRules(
            list(argument.section(QLatin1Char('|'), 0, 0)), list(argument.section(QLatin1Char('|'), 1)));
    } else {
        QFAIL(qPrintable(QStringLiteral("unknown step: ") + step));
    }
}

// The rules under "Others" joined by ";", each "+" (checked) or "-" before its name.
QString othersSummary(const FilterSettings &settings)
{
    QStringList rules;
    for (const FilterTreeNode &rule : settings.othersNode().children) {
        // A rule that cannot be removed would show up as "(fixed)". No expected text contains
        // that, so each comparison also checks that the user's rules are removable.
        rules.append(QString(rule.isRemovable ? "" : "(fixed)")
            + (rule.isChecked ? QStringLiteral("+") : QStringLiteral("-")) + rule.name);
    }
    return rules.join(QLatin1Char(';'));
}

} // namespace

class TestFilterSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void builtInCategories_data();
    void builtInCategories();
    void patternsAreUniqueAndSplitByStar();
    void newTree();
    void steps_data();
    void steps();
    void enabledRulesAreLogged();
    void modelTapsAndRows();
};

void TestFilterSettings::builtInCategories_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::newRow("Music") << "Music" << false << 33 << "*.aac"
                           << "*.wma";
    QTest::newRow("Video") << "Video" << false << 52 << "*.3g2"
                           << "*.xvid";
    // The first pattern has a star and the last has none; the change comes in the middle of this
    // category and is pinned down in the next test.
    QTest::newRow("Image") << "Image" << false << 72 << "*.3fr"
                           << ".xwd";
    QTest::newRow("Document") << "Document" << false << 20 << ".doc"
                              << ".xlsx";
    QTest::newRow("Google Docs") << "Google Docs" << true << 8 << ".gdoc"
                                 << ".gtable";
    QTest::newRow("Box Docs") << "Box Docs" << true << 2 << ".boxnote"
                              << ".webdoc";
}

void TestFilterSettings::builtInCategories()
{
    QFETCH(QString, name);
    QFETCH(bool, checked);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);
    const QList<FilterTreeNode> &categories = builtInFilterCategories();
    // Others is not among the built-in categories; a new settings object adds it as the seventh.
    QCOMPARE(categories.size(), 6);
    const auto found = std::find_if(
        categories.cbegin(), categories.cend(), [&](const FilterTreeNode &category) { return category.name == name; });
    // Has to come before the lines below, which dereference the iterator.
    QVERIFY(found != categories.cend());
    QCOMPARE(found->isChecked, checked);
    QCOMPARE(found->isIndeterminate, false);
    QCOMPARE(found->isRemovable, false);
    QCOMPARE(found->children.size(), count);
    QCOMPARE(found->children.first().name, first);
    QCOMPARE(found->children.last().name, last);
    for (const FilterTreeNode &rule : found->children) {
        QCOMPARE(rule.isChecked, checked);
        QCOMPARE(rule.isRemovable, false);
        QCOMPARE(rule.isIndeterminate, false);
        QVERIFY(rule.children.isEmpty());
    }
}

void TestFilterSettings::patternsAreUniqueAndSplitByStar()
{
    QStringList all;
    QStringList withStar;
    // Collects the patterns in tree order, which the position checks at the end depend on.
    for (int category = 0; category < builtInFilterCategories().size(); ++category) {
        for (const QString &pattern : patternsOf(category)) {
            all.append(pattern);
            if (pattern.startsWith(QLatin1String("*."))) {
                withStar.append(pattern);
            } else {
                QVERIFY2(
                    pattern.startsWith(QLatin1Char('.')) && !pattern.contains(QLatin1Char('*')), qPrintable(pattern));
            }
        }
    }
    QCOMPARE(all.size(), 187);
    // A set drops duplicates, so an equal count means that no pattern occurs twice, not even in
    // two different categories.
    QCOMPARE(QSet<QString>(all.cbegin(), all.cend()).size(), 187);
    // Music, Video and Image up to "*.mos" carry the star; Image from ".mrw" on does not.
    QCOMPARE(withStar.size(), 33 + 52 + 32);
    QCOMPARE(withStar.last(), QStringLiteral("*.mos"));
    // Image has 32 patterns with a star at positions 0 to 31, so position 32 is the first without
    // one.
    QCOMPARE(patternsOf(2).at(32), QStringLiteral(".mrw"));
    // The count alone would allow starred patterns further on; this requires all 117 of them to
    // stand ahead of the rest.
    QCOMPARE(all.mid(0, withStar.size()), withStar);
}

void TestFilterSettings::newTree()
{
    const FilterSettings settings;
    QCOMPARE(settings.filterTreeRoots.size(), 7);
    // The six built-in categories take positions 0 to 5, so Others comes last.
    QCOMPARE(settings.othersIndex(), 6);
    QCOMPARE(settings.othersNode().name, QStringLiteral("Others"));
    QVERIFY(settings.othersNode().children.isEmpty());
    QCOMPARE(marks(settings), QStringLiteral("....xx."));
    QCOMPARE(settings.getEnabledFilterRules(), kDefaultRules);
    QVERIFY(settings.userRules().isEmpty());
    QVERIFY(settings.filterRuleController.isEmpty());
}

void TestFilterSettings::steps_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("marks");
    QTest::addColumn<QStringList>("rulesInForce");
    QTest::addColumn<QString>("others");

    const QStringList music = patternsOf(0);
    QStringList musicWithoutMp3 = music;
    musicWithoutMp3.removeAll(QStringLiteral("*.mp3"));
    QStringList googleWithoutGjam = kDefaultRules;
    googleWithoutGjam.removeAll(QStringLiteral(".gjam"));

    // The rules in force are listed in tree order, not in the order of the taps, so Music's come
    // before the ones checked by default.
    QTest::newRow("checking a category checks all its rules")
        << QStringList { "tap Music" } << "x...xx." << music + kDefaultRules << "";
    QTest::newRow("unchecking one rule makes the category indeterminate")
        << QStringList { "tap Music", "tap Music/*.mp3" } << "~...xx." << musicWithoutMp3 + kDefaultRules << "";
    QTest::newRow("a tap on an indeterminate category checks all its rules")
        << QStringList { "tap Music", "tap Music/*.mp3", "tap Music" } << "x...xx." << music + kDefaultRules << "";
    // mid(8) leaves the two Box Docs rules, since the eight of Google Docs are now off.
    QTest::newRow("unchecking a checked category")
        << QStringList { "tap Google Docs" } << ".....x." << kDefaultRules.mid(8) << "";
    QTest::newRow("one built-in rule unchecked")
        << QStringList { "tap Google Docs/.gjam" } << "....~x." << googleWithoutGjam << "";
    // Both rules start checked. The first two taps uncheck them and the third checks .webdoc
    // again, so one of the two is on and the category ends up indeterminate.
    QTest::newRow("every rule of a category checked one by one marks it")
        << QStringList { "tap Box Docs/.boxnote", "tap Box Docs/.webdoc", "tap Box Docs/.webdoc" } << "....x~."
        << kDefaultRules.mid(0, 8) + QStringList { ".webdoc" } << "";
    QTest::newRow("an empty Others checked adds no rule")
        << QStringList { "tap Others" } << "....xxx" << kDefaultRules << "";
    // A new rule starts unchecked even under a checked Others, so the category's mark has to go.
    // Equal texts are not merged: both entries stay.
    QTest::newRow("adding twice to a checked empty Others unchecks it")
        << QStringList { "tap Others", "add *.iso", "add *.iso" } << "....xx." << kDefaultRules << "-*.iso;-*.iso";
    QTest::newRow("adding to an all-checked Others makes it indeterminate") << QStringList { "add a", "tap Others/a",
        "add b" } << "....xx~" << kDefaultRules + QStringList { "a" } << "+a;-b";
    QTest::newRow("checking Others checks the user's rules")
        << QStringList { "add a", "add b", "tap Others" } << "....xxx" << kDefaultRules + QStringList { "a", "b" }
        << "+a;+b";
    // The first rule has an empty name and shows as a bare "-"; the second keeps its leading and
    // trailing space.
    QTest::newRow("the rule field is taken unchanged, empty too")
        << QStringList { "add ", "add  *.tmp " } << "....xx." << kDefaultRules << "-;- *.tmp ";
    QTest::newRow("removing the only unchecked rule checks Others")
        << QStringList { "add a", "add b", "tap Others/a", "remove Others/1" } << "....xxx"
        << kDefaultRules + QStringList { "a" } << "+a";
    // With no rules left there is nothing to work the mark out from, so the 'x' from the tap
    // stays.
    QTest::newRow("removing the last rule keeps the mark Others had")
        << QStringList { "add a", "tap Others/a", "remove Others/0" } << "....xxx" << kDefaultRules << "";
    QTest::newRow("removing out of range changes nothing")
        << QStringList { "add a", "remove Others/5" } << "....xx." << kDefaultRules << "-a";
    // An empty list of enabled names does not mean "uncheck everything": the built-in marks stay
    // as in a new tree, and the restored user rules come back unchecked.
    QTest::newRow("restoring with no enabled names keeps the built-in marks")
        << QStringList { "restore x,y|" } << "....xx." << kDefaultRules << "-x;-y";
    // "*.mp3" stands both in Music and among the user's rules, so one stored name checks both and
    // it is listed twice in force. Google Docs and Box Docs keep only the rules that were named,
    // hence '~'.
    QTest::newRow("restoring sets marks by name, user rules equal to built-ins included")
        << QStringList { "restore *.mp3,mine|*.mp3,.gdoc,.webdoc" } << "~...~~~"
        << QStringList { "*.mp3", ".gdoc", ".webdoc", "*.mp3" } << "+*.mp3;-mine";
    QTest::newRow("a stored name that no node bears is dropped")
        << QStringList { "restore |*.notInTheTree,.boxnote" } << ".....~." << QStringList { ".boxnote" } << "";
    // A list with names in it replaces the default marks, so Google Docs and Box Docs are cleared
    // for not being mentioned.
    QTest::newRow("restoring all of Others and nothing else")
        << QStringList { "restore a,b|a,b" } << "......x" << QStringList { "a", "b" } << "+a;+b";
}

void TestFilterSettings::steps()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, marks);
    QFETCH(QStringList, rulesInForce);
    QFETCH(QString, others);

    FilterSettings settings;
    for (const QString &step : steps) {
        run(settings, step);
        // A failure inside run() does not end this function, so without the check the remaining
        // steps would go on from a wrong state.
        if (QTest::currentTestFailed()) {
            return;
        }
    }
    // The fetched variable hides the helper of the same name, hence the leading colons.
    QCOMPARE(::marks(settings), marks);
    QCOMPARE(settings.getEnabledFilterRules(), rulesInForce);
    QCOMPARE(othersSummary(settings), others);
    QStringList userRules;
    for (const FilterTreeNode &rule : settings.othersNode().children) {
        userRules.append(rule.name);
    }
    // All rules under Others are returned in their order, unchecked ones included, unlike the list
    // of rules in force.
    QCOMPARE(settings.userRules(), userRules);

    // What a save stores restores the same marks in a fresh tree.
    FilterSettings restored;
    restored.restoreRules(settings.userRules(), settings.getEnabledFilterRules());
    // With no rule in force the stored list would be empty, and restoring that brings back the
    // default marks instead of none, so the comparison would not hold.
    if (!rulesInForce.isEmpty()) {
        QCOMPARE(restored.getEnabledFilterRules(), rulesInForce);
    }
}

void TestFilterSettings::enabledRulesAreLogged()
{
    // The logger is shared by the whole process and other tests here also ask for the rules, so
    // old entries have to go first.
    appLogger().clearHistory();
    FilterSettings settings;
    settings.toggleChecked(settings.othersIndex() - 1); // Box Docs off
    // Called for the log entry it writes; the result is not needed.
    settings.getEnabledFilterRules();
    const QList<AppLogEntry> entries = appLogger().history();
    QVERIFY(!entries.isEmpty());
    QCOMPARE(entries.last().level, QStringLiteral("debug"));
    QCOMPARE(entries.last().message,
        QStringLiteral("checkedRules: [.gdoc, .gdraw, .gjam, .gform, .gscript, .gsheet, .gslides, .gtable]"));
}

void TestFilterSettings::modelTapsAndRows()
{
    // The model works on this object through a pointer. Being declared first, it is destroyed
    // after the model.
    FilterSettings settings;
    FilterTreeModel model(&settings);
    QCOMPARE(model.rowCount(), 7);
    const QModelIndex music = model.index(0, 0);
    QCOMPARE(music.data().toString(), QStringLiteral("Music"));
    QCOMPARE(model.rowCount(music), 33);
    // Row 21 is "*.mp3", the rule used for the taps below; a changed Music list would move it.
    QCOMPARE(model.index(21, 0, music).data().toString(), QStringLiteral("*.mp3"));
    QCOMPARE(model.index(21, 0, music).parent(), music);
    QCOMPARE(model.data(model.index(4, 0), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);

    QSignalSpy changed(&model, &FilterTreeModel::treeChanged);
    QSignalSpy marks(&model, &QAbstractItemModel::dataChanged);
    // Music starts unchecked, so checking one of its 33 rules makes it partial. The single tap
    // must be announced once through treeChanged, and also through dataChanged so that views
    // repaint.
    QVERIFY(model.setData(model.index(21, 0, music), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(changed.size(), 1);
    QVERIFY(!marks.isEmpty());
    QCOMPARE(music.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::PartiallyChecked);
    // Toggling a partly checked category checks all of it instead of clearing it, so "*.mp3" is
    // still checked afterwards.
    model.toggleChecked(music);
    QCOMPARE(music.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    QCOMPARE(model.index(21, 0, music).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // addRule() takes no text of its own: it reads this field of the shared settings and returns
    // the index of the new row under Others.
    settings.filterRuleController = QStringLiteral("*.iso");
    const QModelIndex rule = model.addRule();
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(rule.parent(), model.othersIndex());
    QCOMPARE(rule.data().toString(), QStringLiteral("*.iso"));
    QVERIFY(rule.data(FilterTreeModel::IsRemovableRole).toBool());
    QVERIFY(!music.data(FilterTreeModel::IsRemovableRole).toBool());

    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    model.removeRule(music); // a category is not removable
    QCOMPARE(removed.size(), 0);
    // A plain QModelIndex is valid only until rows change. The refused call above removed nothing,
    // so rule can still be used here, but not after this line.
    model.removeRule(rule);
    QCOMPARE(removed.size(), 1);
    QCOMPARE(model.rowCount(model.othersIndex()), 0);
}

QTEST_GUILESS_MAIN(TestFilterSettings)
#include "tst_filter_settings.moc"
