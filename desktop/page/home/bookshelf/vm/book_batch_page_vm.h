#pragma once

#include "entity/vo/bookshelf_vo.h"
#include "page/base_view_model.h"

#include <QList>

#include <cstdint>
#include <memory>

// The batch page: the ungrouped books (group 0) or one group's books; the author selects some and
// moves them into a group or trashes them, each as one step.
class BookBatchPageVm : public BaseViewModel
{
    Q_OBJECT

public:
    using BookPtr = std::shared_ptr<BookshelfBookVo>;

    explicit BookBatchPageVm(std::int64_t groupId, QObject *parent = nullptr);

    std::int64_t groupId() const { return _groupId; }
    const QList<BookPtr> &books() const { return _books; }
    // The selected books in the order they were selected.
    const QList<BookPtr> &selection() const { return _selection; }
    bool isSelect() const { return !_selection.isEmpty(); }
    bool isSelected(const BookshelfBookVo *book) const;

    void ready() override;
    void loadBookList();
    // Selects the book at the row, or unselects it when it was selected.
    void toggle(int row);
    // After the selection was moved into a group: the moved books leave the page (not reloaded).
    void onMoved(const QList<BookPtr> &moved);
    // Into the trash, in selection order; then the list is read anew.
    QCoro::Task<> trash();

signals:
    void changed();

private:
    std::int64_t _groupId;
    QList<BookPtr> _books;
    QList<BookPtr> _selection;
    bool _trashing = false;
};
