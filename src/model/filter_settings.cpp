/*
 * Builds the exclude-rule tree from bundled JSON and keeps its check marks consistent. The JSON is
 * parsed once, and each FilterSettings starts from its own copy with an empty "Others" appended at
 * the end. Toggling, adding, removing and restoring change the nodes first and then call
 * updateIndeterminateState, which derives the marks of a category from its rules. The rules' own
 * marks therefore decide what getEnabledFilterRules returns; it does not look at a category's
 * mark.
 */
#include "model/filter_settings.h"

#include "util/app_log.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace
{

QList<FilterTreeNode> loadBuiltInFilterCategories()
{
    // Without the patterns there is no tree to offer, so a resource that cannot be opened or
    // parsed ends the process through qFatal.
    QFile file(QStringLiteral(":/assets/data/filter_categories.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("The built-in exclude patterns are missing from the resources");
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        qFatal("The built-in exclude patterns are no JSON array: %s", qPrintable(error.errorString()));
    }
    QList<FilterTreeNode> categories;
    for (const QJsonValue &entry : document.array()) {
        // A missing or mistyped key is no error here: the Qt JSON getters fall back to an empty
        // name, an unchecked mark or no patterns.
        const QJsonObject object = entry.toObject();
        FilterTreeNode category { .name = object.value(QLatin1String("name")).toString(),
            .isChecked = object.value(QLatin1String("checked")).toBool() };
        for (const QJsonValue &pattern : object.value(QLatin1String("patterns")).toArray()) {
            // Each rule starts with its category's mark, so a category is wholly checked or wholly
            // unchecked at first and needs no recomputing after the load.
            category.children.append(FilterTreeNode { .name = pattern.toString(), .isChecked = category.isChecked });
        }
        categories.append(std::move(category));
    }
    return categories;
}

} // namespace

const QList<FilterTreeNode> &builtInFilterCategories()
{
    static const QList<FilterTreeNode> categories = loadBuiltInFilterCategories();
    return categories;
}

FilterSettings::FilterSettings()
    : filterTreeRoots(builtInFilterCategories())
{
    // Must stay the last append: othersNode and othersIndex find this category by its position at
    // the end.
    filterTreeRoots.append(FilterTreeNode { .name = othersName });
}

void FilterSettings::toggleChecked(int category, int rule)
{
    if (category < 0 || category >= filterTreeRoots.size()) {
        return;
    }
    FilterTreeNode &parent = filterTreeRoots[category];
    if (rule < 0) {
        // A partly checked category has isChecked false, so a tap fills it: with 1 of 3 rules
        // checked the mark flips to true and all 3 follow; the next tap clears all 3.
        parent.isChecked = !parent.isChecked;
        for (FilterTreeNode &child : parent.children) {
            child.isChecked = parent.isChecked;
        }
    } else if (rule < parent.children.size()) {
        FilterTreeNode &node = parent.children[rule];
        node.isChecked = !node.isChecked;
    } else {
        return;
    }
    updateIndeterminateState();
}

void FilterSettings::updateIndeterminateState()
{
    // Two levels: the rules have no children, so only the categories get marks.
    for (FilterTreeNode &category : filterTreeRoots) {
        // Zero rules would compare as 0 == 0 and check the category, so an empty one is left with
        // the mark it was last given.
        if (category.children.isEmpty()) {
            continue;
        }
        const auto checked = std::count_if(category.children.cbegin(), category.children.cend(),
            [](const FilterTreeNode &child) { return child.isChecked; });
        // With 3 rules, 0 checked gives unchecked, 2 give partly checked and 3 give checked.
        category.isChecked = checked == category.children.size();
        category.isIndeterminate = checked > 0 && checked < category.children.size();
    }
}

QStringList FilterSettings::getEnabledFilterRules() const
{
    QStringList rules;
    for (const FilterTreeNode &category : filterTreeRoots) {
        for (const FilterTreeNode &rule : category.children) {
            if (rule.isChecked) {
                rules.append(rule.name);
            }
        }
    }
    appLogDebug(QStringLiteral("checkedRules: [%1]").arg(rules.join(QStringLiteral(", "))));
    return rules;
}

QStringList FilterSettings::userRules() const
{
    QStringList names;
    for (const FilterTreeNode &rule : othersNode().children) {
        names.append(rule.name);
    }
    return names;
}

int FilterSettings::addRule()
{
    othersNode().children.append(FilterTreeNode { .name = filterRuleController, .isRemovable = true });
    // The new rule is unchecked, so a fully checked "Others" becomes partly checked: 2 of 2 turns
    // into 2 of 3.
    updateIndeterminateState();
    return int(othersNode().children.size()) - 1;
}

void FilterSettings::removeRule(int category, int rule)
{
    if (category < 0 || category >= filterTreeRoots.size()) {
        return;
    }
    QList<FilterTreeNode> &children = filterTreeRoots[category].children;
    if (rule < 0 || rule >= children.size()) {
        return;
    }
    children.removeAt(rule);
    updateIndeterminateState();
}

void FilterSettings::restoreRules(const QStringList &excludeRules, const QStringList &excludeRulesEnabled)
{
    // The rules must be in the tree before the marks are set, because marks are matched by name.
    // Nothing is cleared first, so a second call on the same object would list the user's rules
    // twice.
    for (const QString &name : excludeRules) {
        othersNode().children.append(FilterTreeNode { .name = name, .isRemovable = true });
    }
    checkEnabledExcludeRules(excludeRulesEnabled);
    updateIndeterminateState();
}

void FilterSettings::checkEnabledExcludeRules(const QStringList &excludeRulesEnabled)
{
    if (excludeRulesEnabled.isEmpty()) {
        return;
    }
    const QSet<QString> enabled(excludeRulesEnabled.cbegin(), excludeRulesEnabled.cend());
    for (FilterTreeNode &category : filterTreeRoots) {
        // This lasts only for a category without rules; restoreRules recomputes the others from
        // their rules right afterwards.
        category.isChecked = enabled.contains(category.name);
        for (FilterTreeNode &rule : category.children) {
            rule.isChecked = enabled.contains(rule.name);
        }
    }
}
