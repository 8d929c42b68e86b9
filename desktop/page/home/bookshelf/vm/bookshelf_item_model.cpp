/*
 * Presents the shelf entries to item views as a flat list with one blank row at the end. All
 * lookups go through item(), whose null answer for the blank row carries on into kind(), book()
 * and group(). Setting new items resets the whole model, so rows and pointers taken before that
 * are no longer valid.
 */
#include "bookshelf_item_model.h"

void BookshelfItemModel::setItems(QList<BookshelfVoPtr> items)
{
    beginResetModel();
    _items = std::move(items);
    endResetModel();
}

const BookshelfVo *BookshelfItemModel::item(int row) const
{
    // The blank row's index equals the list's size, so it gets null here, as does any row out of
    // range.
    return row >= 0 && row < _items.size() ? _items[row].get() : nullptr;
}

BookshelfItemModel::Kind BookshelfItemModel::kind(int row) const
{
    const BookshelfVo *value = item(row);
    if (dynamic_cast<const BookshelfGroupVo *>(value))
        return Kind::group;
    if (dynamic_cast<const BookshelfBookVo *>(value))
        return Kind::book;
    if (dynamic_cast<const BookshelfBookCreateVo *>(value))
        return Kind::create;
    // A dynamic_cast of null gives null, so the blank row passes all three tests and ends here.
    return Kind::blank;
}

const BookshelfBookVo *BookshelfItemModel::book(int row) const
{
    // Null for a group, the create item and the blank row alike.
    return dynamic_cast<const BookshelfBookVo *>(item(row));
}

const BookshelfGroupVo *BookshelfItemModel::group(int row) const
{
    return dynamic_cast<const BookshelfGroupVo *>(item(row));
}

int BookshelfItemModel::rowCount(const QModelIndex &parent) const
{
    // Three items make four rows, with row 3 blank; an empty list still has one row. A valid
    // parent gets 0 because list entries have no children.
    return parent.isValid() ? 0 : int(_items.size()) + 1;
}

QVariant BookshelfItemModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int row = index.row();
    switch (role) {
    case KindRole:
        return int(kind(row));
    case IdRole:
        // The id does not say whether it is a book's or a group's; KindRole tells that. The create
        // and blank rows have none.
        if (const auto *b = book(row))
            return qint64(b->id);
        if (const auto *g = group(row))
            return qint64(g->id);
        return {};
    case Qt::DisplayRole:
        if (const auto *b = book(row))
            return b->name;
        if (const auto *g = group(row))
            return g->name;
        return {};
    case Qt::AccessibleTextRole:
        // The create item has no display text, so its spoken name comes from setCreateName();
        // other rows reuse their display text.
        if (kind(row) == Kind::create)
            return _createName;
        return data(index, Qt::DisplayRole);
    default:
        return {};
    }
}
