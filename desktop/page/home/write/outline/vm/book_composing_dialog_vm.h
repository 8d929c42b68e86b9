#pragma once

#include "model/composing/book_composing_model.h"
#include "page/base_view_model.h"

#include <cstdint>

// The whole-book layout: lays out every chapter of the book with the dialog's own options (never
// stored; the editor's one-key layout settings are separate). Done: the toast "书籍排版完成" and the
// dialog closes with true; a failure leaves it open.
class BookComposingDialogVm : public ModelViewModel<BookComposingModel>
{
    Q_OBJECT

public:
    explicit BookComposingDialogVm(std::int64_t bookId, QObject *parent = nullptr);

    QList<BaseModel *> createModels() override { return {new BookComposingModel}; }

    std::int64_t bookId() const { return _bookId; }
    // keepLine: 1 puts one blank line between paragraphs, -1 keeps the author's.
    QCoro::Task<> composing(bool indent, bool removeSpaces, int keepLine);

private:
    std::int64_t _bookId;
};
