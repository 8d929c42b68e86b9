/*
 * Gives the preview page its one model, made from the book and chapter the page was opened with,
 * and starts loading its contents once the page is ready, without waiting for the result; the
 * model must exist by then.
 */
#include "book_preview_page_vm.h"

#include "tool/tasks/detach_logged.h"

BookPreviewPageVm::BookPreviewPageVm(BookPreviewData data, QObject *parent)
    : BaseViewModel(false, parent)
    , _data(data)
{ }

QList<BaseModel *> BookPreviewPageVm::createModels()
{
    return {new BookPreviewModel(_data.bookId, _data.chapterId)};
}

void BookPreviewPageVm::ready()
{
    BaseViewModel::ready();
    detachLogged(preview()->loadContents(), QStringLiteral("BookPreviewModel.loadContents"));
}
