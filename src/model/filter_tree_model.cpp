/*
 * Presents the tree held by FilterSettings to Qt views without keeping a copy of it. An index
 * carries positions, not pointers: its row and an id that tells a category from a rule and names
 * the rule's category. Edits go through the model, which announces row changes around the call
 * into the settings, then refreshes all marks and emits treeChanged last, when the model is
 * consistent again.
 */
#include "model/filter_tree_model.h"

#include "model/filter_settings.h"

namespace
{

// A category's index carries 0, a rule's index its category's row plus one.
constexpr quintptr kCategoryId = 0;

} // namespace

FilterTreeModel::FilterTreeModel(FilterSettings *settings, QObject *parent)
    : QAbstractItemModel(parent)
    , m_settings(settings)
{
}

QModelIndex FilterTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0) {
        return {};
    }
    if (!parent.isValid()) {
        return row < m_settings->filterTreeRoots.size() ? createIndex(row, 0, kCategoryId) : QModelIndex();
    }
    // Rules are leaves, so nothing can be indexed below one.
    if (parent.internalId() != kCategoryId || parent.row() >= m_settings->filterTreeRoots.size()) {
        return {};
    }
    const auto &children = m_settings->filterTreeRoots.at(parent.row()).children;
    // Rule 2 of category 0 gets row 2 and id 1. Without the plus one its id would be 0 and it
    // would pass for category 2.
    return row < children.size() ? createIndex(row, 0, quintptr(parent.row()) + 1) : QModelIndex();
}

QModelIndex FilterTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == kCategoryId) {
        return {};
    }
    // Undoes the plus one of index(): a rule with id 4 belongs to the category in row 3.
    return createIndex(int(child.internalId() - 1), 0, kCategoryId);
}

int FilterTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid()) {
        return int(m_settings->filterTreeRoots.size());
    }
    if (parent.column() != 0 || parent.internalId() != kCategoryId) {
        return 0;
    }
    return int(m_settings->filterTreeRoots.at(parent.row()).children.size());
}

int FilterTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant FilterTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid()) {
        return {};
    }
    // The positions are looked up in the current lists, so a plain index must not be kept across a
    // removal: its row may by then name another rule or lie past the end.
    const FilterTreeNode &node = index.internalId() == kCategoryId
        ? m_settings->filterTreeRoots.at(index.row())
        : m_settings->filterTreeRoots.at(int(index.internalId() - 1)).children.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return node.name;
    case Qt::CheckStateRole:
        // Tested first, since a partly checked category has isChecked false and would otherwise
        // show as unchecked.
        if (node.isIndeterminate) {
            return Qt::PartiallyChecked;
        }
        return node.isChecked ? Qt::Checked : Qt::Unchecked;
    case IsRemovableRole: return node.isRemovable;
    default: return {};
    }
}

bool FilterTreeModel::setData(const QModelIndex &index, const QVariant &, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole) {
        return false;
    }
    // The value is not looked at: setting Qt::Checked on a rule that is already checked unchecks
    // it.
    toggleChecked(index);
    return true;
}

Qt::ItemFlags FilterTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
}

void FilterTreeModel::toggleChecked(const QModelIndex &index)
{
    if (!index.isValid()) {
        return;
    }
    if (index.internalId() == kCategoryId) {
        m_settings->toggleChecked(index.row());
    } else {
        m_settings->toggleChecked(int(index.internalId() - 1), index.row());
    }
    emitAllMarksChanged();
    Q_EMIT treeChanged();
}

QModelIndex FilterTreeModel::addRule()
{
    const QModelIndex others = othersIndex();
    // The count before the append is the row the new rule will get. Qt needs that row announced
    // before the settings change.
    const int row = rowCount(others);
    beginInsertRows(others, row, row);
    m_settings->addRule();
    endInsertRows();
    emitAllMarksChanged();
    Q_EMIT treeChanged();
    return index(row, 0, others);
}

void FilterTreeModel::removeRule(const QModelIndex &index)
{
    if (!index.isValid() || index.internalId() == kCategoryId) {
        return;
    }
    // Both positions are read before the removal, after which the index no longer stands for this
    // rule.
    const int category = int(index.internalId() - 1);
    const int row = index.row();
    beginRemoveRows(index.parent(), row, row);
    m_settings->removeRule(category, row);
    endRemoveRows();
    emitAllMarksChanged();
    Q_EMIT treeChanged();
}

QModelIndex FilterTreeModel::othersIndex() const
{
    return index(m_settings->othersIndex(), 0);
}

void FilterTreeModel::reload()
{
    // The reset makes views drop their indexes and ask for everything again; treeChanged is not
    // emitted, as the change did not come through this model.
    beginResetModel();
    endResetModel();
}

void FilterTreeModel::emitAllMarksChanged()
{
    const QList<int> roles { Qt::CheckStateRole };
    const int categories = rowCount();
    if (categories == 0) {
        return;
    }
    // One dataChanged covers rows under a single parent only, so the categories take one signal
    // and each category with rules another: seven such categories make eight signals.
    Q_EMIT dataChanged(index(0, 0), index(categories - 1, 0), roles);
    for (int row = 0; row < categories; ++row) {
        const QModelIndex category = index(row, 0);
        const int rules = rowCount(category);
        if (rules > 0) {
            Q_EMIT dataChanged(index(0, 0, category), index(rules - 1, 0, category), roles);
        }
    }
}
