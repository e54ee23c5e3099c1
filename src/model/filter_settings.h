#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One node of the exclude-rule tree: a category (with its rules as children) or a rule (an
// engine filter pattern, passed on exactly as its name stands).
struct FilterTreeNode {
    QString name;
    bool isChecked = false;
    bool isRemovable = false; // a rule the user added under "Others"
    bool isIndeterminate = false; // a category with some but not all of its rules checked
    QList<FilterTreeNode> children;

    bool operator==(const FilterTreeNode &) const = default;
};

// The built-in categories with their patterns, in tree order, read once from the bundled
// data (":/assets/data/filter_categories.json"); "Others" is not among them.
const QList<FilterTreeNode> &builtInFilterCategories();

// The exclude-rule tree of the sync-job editor's "Filtering Settings" step with its check
// marks, and the text of the rule field (the step's limits are job options, SyncOptions). A
// plain record the editor state owns; the page binds its widgets to these members. Nodes are
// named by position: a category by its index in filterTreeRoots, a rule by its category's
// index and its own.
class FilterSettings
{
public:
    // The name of the last category, which holds the user's own rules.
    static inline const QString othersName = QStringLiteral("Others");

    // The built-in categories with their initial marks, then an empty "Others".
    FilterSettings();

    QString filterRuleController; // the text of the field for a new rule

    // Seven categories; "Others" is always the last.
    QList<FilterTreeNode> filterTreeRoots;

    int othersIndex() const { return int(filterTreeRoots.size()) - 1; }
    FilterTreeNode &othersNode() { return filterTreeRoots.last(); }
    const FilterTreeNode &othersNode() const { return filterTreeRoots.last(); }

    // A tap on a check box: the node's mark flips, a category passes its new mark to all its
    // rules, and the category marks are recomputed. `rule` -1 names the category itself.
    // Out-of-range positions are ignored.
    void toggleChecked(int category, int rule = -1);

    // Recomputes every category's isChecked and isIndeterminate from its rules; a category
    // without rules keeps its marks.
    void updateIndeterminateState();

    // The names of the checked rules, category by category in tree order; a category is never
    // a rule. Logged at debug level.
    QStringList getEnabledFilterRules() const;

    // The names of the rules under "Others", checked or not, in order (the stored
    // "excludeRules").
    QStringList userRules() const;

    // Appends the unchanged text of the rule field (empty and repeated texts included) as an
    // unchecked, removable rule under "Others" and recomputes the marks. Returns the new
    // rule's index under "Others".
    int addRule();

    // Takes the rule out of its category and recomputes the marks; out of range: nothing.
    void removeRule(int category, int rule);

    // Restores a stored job's rules: the user's rules are appended under "Others", the marks
    // are set by name (checkEnabledExcludeRules), and the category marks recomputed.
    void restoreRules(const QStringList &excludeRules, const QStringList &excludeRulesEnabled);

    // With at least one name, unchecks every node and then checks every node bearing one of
    // the names (so a user rule equal to a built-in pattern takes its mark too); with none,
    // the marks stay as they are. A name that no node bears is dropped.
    void checkEnabledExcludeRules(const QStringList &excludeRulesEnabled);
};
