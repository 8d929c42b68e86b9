#pragma once

#include "module/book/base_manager.h"

#include <QList>

#include <cstdint>
#include <memory>

// The shelf listing: group tiles and the books outside groups in one order, and the books of one
// group. Holds no state.
class BookshelfManager : public BaseManager
{
public:
    // Group tiles (live books counted, the first four shown) and ungrouped live books, by sort.
    QList<BookshelfVoPtr> getBookshelfVos() const;
    // The live books of a group (0 = directly on the shelf) with their word totals.
    QList<std::shared_ptr<BookshelfBookVo>> getBookshelfBookVos(std::int64_t groupId) const;
    // The largest sort of the group's live books, or for 0 of the shelf's books and groups; 0 when
    // there is none.
    std::int64_t getBookPlaceMaxSort(std::int64_t groupId) const;
};

// The process-wide shelf manager.
BookshelfManager &bookshelfManager();
