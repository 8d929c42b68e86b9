/*
 * Builds the shelf view from the current writer database: group tiles and ungrouped books are read
 * separately, given their word totals and merged into one list by sort. The totals of all books
 * are fetched together and looked up by id, with 0 for a book that has no entry.
 */
#include "module/book/bookshelf_manager.h"

#include "util/global_slate.h"

#include <algorithm>

QList<BookshelfVoPtr> BookshelfManager::getBookshelfVos() const
{
    const QList<BookshelfGroupPvo> groupRows = groupDao().listBookshelfGroupVo();
    BookDao books = bookDao();
    const QList<std::shared_ptr<BookshelfBookVo>> ungrouped = books.listBookshelfBookVo(0);
    const QHash<std::int64_t, std::int64_t> words = books.calcAllBookWords();
    QList<BookshelfVoPtr> shelf;
    std::shared_ptr<BookshelfGroupVo> tile;
    for (const BookshelfGroupPvo &row : groupRows) {
        // Rows of one group must be adjacent, since a tile starts whenever the id changes: rows 7,
        // 7, 9 give two tiles. Later rows fill the tile already in the shelf through the shared
        // pointer.
        if (!tile || tile->id != row.id) {
            tile = std::make_shared<BookshelfGroupVo>();
            tile->id = row.id;
            tile->name = row.name;
            tile->sort = row.sort;
            shelf.append(tile);
        }
        // A row without a book stands for an empty group, which keeps its tile with count 0.
        if (!row.bookId)
            continue;
        ++tile->bookCount;
        // Counting goes on past the preview: six books give a count of 6 and four entries.
        if (tile->books.size() < 4) {
            BookVo book;
            book.id = *row.bookId;
            book.name = row.bookName.value_or(QString());
            book.cover = row.bookCover.value_or(FileValue {});
            book.setTotalWords(words.value(book.id, 0));
            tile->books.append(book);
        }
    }
    for (const std::shared_ptr<BookshelfBookVo> &book : ungrouped) {
        book->setTotalWords(words.value(book->id, 0));
        shelf.append(book);
    }
    // The sort is stable, so on equal values group tiles stay ahead of ungrouped books.
    std::stable_sort(shelf.begin(), shelf.end(),
        [](const BookshelfVoPtr &a, const BookshelfVoPtr &b) { return a->shelfSort() < b->shelfSort(); });
    return shelf;
}

QList<std::shared_ptr<BookshelfBookVo>> BookshelfManager::getBookshelfBookVos(std::int64_t groupId) const
{
    BookDao books = bookDao();
    QList<std::shared_ptr<BookshelfBookVo>> list = books.listBookshelfBookVo(groupId);
    const QHash<std::int64_t, std::int64_t> words = books.calcAllBookWords();
    for (const std::shared_ptr<BookshelfBookVo> &book : list)
        book->setTotalWords(words.value(book->id, 0));
    return list;
}

std::int64_t BookshelfManager::getBookPlaceMaxSort(std::int64_t groupId) const
{
    BookGroupDao groups = groupDao();
    // A place without a largest sort answers 0, so callers adding 100 start at 100.
    return (groupId != 0 ? groups.queryMaxSortByBookGroup(groupId) : groups.queryMaxSortByBookshelf())
        .value_or(0);
}

BookshelfManager &bookshelfManager()
{
    static GlobalSlate::Lazy<BookshelfManager> manager("bookshelfManager()");
    return manager.get();
}
