/*
 * Supplies the shared shelf view model with the books of a single group: the id fixed at
 * construction picks the books, and the watched types name the document changes that this listing
 * depends on.
 */
#include "in_group_display_view_vm.h"

#include "module/book/bookshelf_manager.h"
#include "module/sync/manager/doc_type.h"
#include "module/write/sync/doc_book.h"
#include "module/write/sync/doc_book_chapter.h"

InGroupDisplayViewVm::InGroupDisplayViewVm(
    PageVisibleNotifier &pageVisible, std::int64_t groupId, QObject *parent)
    : BookshelfDisplayViewVm(pageVisible, parent)
    , _groupId(groupId)
{ }

QList<DocType> InGroupDisplayViewVm::watchedTypes() const
{
    return {
        DocType::change(DocBook::documentType, DocBook::marks()),
        DocType::change(
            DocBookChapter::documentType, {DocBookChapter::markWordCount(), DocBookChapter::markTrashedAt()}),
    };
}

QList<BookshelfVoPtr> InGroupDisplayViewVm::loadItems() const
{
    QList<BookshelfVoPtr> items;
    // Appending one by one keeps the order in which the manager returns the books.
    for (auto &book : bookshelfManager().getBookshelfBookVos(_groupId))
        items.append(std::move(book));
    return items;
}
