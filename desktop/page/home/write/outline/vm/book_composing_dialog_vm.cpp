/*
 * Runs the layout of a whole book and closes the dialog once it has succeeded.
 */
#include "desktop/page/home/write/outline/vm/book_composing_dialog_vm.h"

#include <QPointer>

BookComposingDialogVm::BookComposingDialogVm(std::int64_t bookId, QObject *parent)
    : ModelViewModel<BookComposingModel>(false, parent)
    , _bookId(bookId)
{ }

QCoro::Task<> BookComposingDialogVm::composing(bool indent, bool removeSpaces, int keepLine)
{
    QPointer<BookComposingDialogVm> self(this);
    auto laying = model()->composing(_bookId, indent, removeSpaces, keepLine);
    const bool done = co_await std::move(laying);
    // The dialog can be closed during the wait, so the guarded pointer is tested before anything
    // else is touched.
    if (!done || !self)
        co_return;
    self->showInfo(QStringLiteral("书籍排版完成"));
    self->back(true);
}
