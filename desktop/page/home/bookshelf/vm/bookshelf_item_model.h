#pragma once

#include "entity/vo/bookshelf_vo.h"

#include <QAbstractListModel>

// The shelf items in their order and one empty tile after the last, for the shelf's item views.
class BookshelfItemModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum class Kind { group, book, create, blank };
    enum Role { KindRole = Qt::UserRole + 1, IdRole };

    using QAbstractListModel::QAbstractListModel;

    void setItems(QList<BookshelfVoPtr> items);
    const QList<BookshelfVoPtr> &items() const { return _items; }
    // The create item's visible text in the form that shows it: its name for assistive tools.
    void setCreateName(QString name) { _createName = std::move(name); }

    // The item of a row, or none for the empty tile.
    const BookshelfVo *item(int row) const;
    Kind kind(int row) const;
    const BookshelfBookVo *book(int row) const;
    const BookshelfGroupVo *group(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<BookshelfVoPtr> _items;
    QString _createName;
};
