#include "data/database/writer/outline_dao.h"

#include "data/database/writer/dependent_ids.h"

QList<std::int64_t> OutlineDao::listIdDependBook(const QList<std::int64_t> &bookIds)
{
    return dependentIds(_db, QStringLiteral("book_outline"), QStringLiteral("bookId"), bookIds);
}
