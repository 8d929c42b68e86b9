#pragma once

#include <QAbstractListModel>

#include <functional>

// Rows for an item view whose items live in a view model: the count and each row's name come from
// the given functions; one empty row follows the last item (the shelf views' end tile).
class RowCountModel : public QAbstractListModel
{
public:
    RowCountModel(std::function<int()> count, std::function<QString(int row)> name, QObject *parent = nullptr)
        : QAbstractListModel(parent)
        , _count(std::move(count))
        , _name(std::move(name))
    { }

    // The items changed.
    void reload()
    {
        beginResetModel();
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : _count() + 1;
    }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!index.isValid() || index.row() >= _count())
            return {};
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return _name(index.row());
        return {};
    }

private:
    std::function<int()> _count;
    std::function<QString(int row)> _name;
};
