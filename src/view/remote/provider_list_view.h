#pragma once

#include "model/provider_item.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include <optional>

// The rows of the wizard's Provider page: one per shown backend, with the selected one
// marked. O(1) per row; reset whole when the search changes the rows.
class ProviderListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { nameRole = Qt::UserRole + 1, descriptionRole, selectedRole, iconRole };

    using QAbstractListModel::QAbstractListModel;

    void setRows(QList<const ProviderItem *> rows, std::optional<int> selected);
    void setSelectedRow(std::optional<int> selected);
    std::optional<int> selectedRow() const { return m_selected; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<const ProviderItem *> m_rows;
    std::optional<int> m_selected;
};

// Draws a row: the radio button, a 5-px gap, the backend's icon at 25 in a 30 x 30 box (a grey
// question mark for a backend without one), then the Name in bold over the Description. A
// row under the pointer is tinted with the secondary colour at 20 %.
class ProviderRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where the radio button of a row drawn in `rowRect` stands.
    static QRect radioRect(const QRect &rowRect);
};

// The list: a click on a row, or on the radio of a row not chosen yet, picks the row.
class ProviderListView : public QListView
{
    Q_OBJECT
public:
    explicit ProviderListView(QWidget *parent = nullptr);

    ProviderListModel *rows() const { return m_model; }
    // Scrolls so that the row stands in the middle of the list.
    void scrollToRow(int row);

Q_SIGNALS:
    void rowPicked(int row);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ProviderListModel *m_model;
    QModelIndex m_pressed;
};
