#pragma once

#include "desktop/page/home/bookshelf/vm/bookshelf_display_view_vm.h"

// The books of one group in their order, kept current from book changes and from the word counts
// and trash marks of chapters; its items do what the shelf's do.
class InGroupDisplayViewVm : public BookshelfDisplayViewVm
{
    Q_OBJECT

public:
    InGroupDisplayViewVm(PageVisibleNotifier &pageVisible, std::int64_t groupId, QObject *parent = nullptr);

    std::int64_t groupId() const override { return _groupId; }

protected:
    QList<DocType> watchedTypes() const override;
    QList<BookshelfVoPtr> loadItems() const override;

private:
    std::int64_t _groupId;
};
