#pragma once

#include "entity/vo/book_vo.h"
#include "page/base_view_model.h"

#include <QList>

#include <cstdint>
#include <memory>

class BookManager;
class DocStatusMonitor;

// The book trash: the trashed books newest first with their days left (the listing deletes the
// expired ones for good), kept current when a book is made, deleted, trashed or restored.
class ViewBookTrashVm : public BaseViewModel
{
    Q_OBJECT

public:
    // The books go through the given manager (the program's when none).
    explicit ViewBookTrashVm(BookManager *books = nullptr, QObject *parent = nullptr);
    ~ViewBookTrashVm() override;

    const QList<BookTrashVo> &books() const { return _books; }
    QList<std::int64_t> listedIds() const;

    void ready() override;
    void refresh() override;
    void dispose() override;

    // Loads the list anew; a load overtaken by a newer one is dropped.
    QCoro::Task<> load();
    // Back onto the shelf, at the end of its group.
    QCoro::Task<> recover(std::int64_t bookId);
    // Deleted for good, all in one step.
    QCoro::Task<> remove(QList<std::int64_t> bookIds);

signals:
    void booksChanged();

private:
    BookManager &_manager;
    QList<BookTrashVo> _books;
    std::unique_ptr<DocStatusMonitor> _monitor;
    int _loadJob = 0;
};
