#pragma once

#include <QAbstractItemModel>

class FilterSettings;

// The exclude-rule tree of a FilterSettings as a two-level item model: the categories at the
// top, their rules below. Check states are tri-state (a partly checked category is
// Qt::PartiallyChecked); setting a check state is a tap on the node's box. The settings must
// outlive the model; after they were changed from outside, call reload().
class FilterTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Role {
        IsRemovableRole = Qt::UserRole + 1, // bool
    };

    explicit FilterTreeModel(FilterSettings *settings, QObject *parent = nullptr);

    FilterSettings *settings() const { return m_settings; }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Any check state toggles the node (the tap semantics), then every mark is refreshed.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // A tap on the node's check box.
    void toggleChecked(const QModelIndex &index);
    // Appends the rule field's text under "Others"; returns the new rule's index.
    QModelIndex addRule();
    // Removes a rule; a category or an invalid index is ignored.
    void removeRule(const QModelIndex &index);
    QModelIndex othersIndex() const;
    // The settings were replaced or restored from outside.
    void reload();

Q_SIGNALS:
    // A mark or a rule changed through this model.
    void treeChanged();

private:
    // O(rules): every category's marks may change after a tap, so all rows are refreshed.
    void emitAllMarksChanged();

    FilterSettings *m_settings;
};
