/*
 * Wraps the writer database that is open at the moment of the call in a new table access object
 * for each request. No connection is kept between calls, so nothing here has to be reset
 * afterwards.
 */
#include "module/book/base_manager.h"

#include "data/database/writer/writer_database_ui.h"
#include "util/app_exception.h"

namespace {

SqliteDatabase &current()
{
    return WriterDatabaseUi::db().database();
}

} // namespace

ChapterDao BaseManager::chapterDao() const
{
    return ChapterDao(current());
}

VolumeDao BaseManager::volumeDao() const
{
    return VolumeDao(current());
}

BookGroupDao BaseManager::groupDao() const
{
    return BookGroupDao(current());
}

BookDao BaseManager::bookDao() const
{
    return BookDao(current());
}

WriteRecordDao BaseManager::writeRecordDao() const
{
    return WriteRecordDao(current());
}

ElementDao BaseManager::elementDao() const
{
    return ElementDao(current());
}

SyncCloudDao BaseManager::syncCloudDao() const
{
    return SyncCloudDao(current());
}

OutlineDao BaseManager::outlineDao() const
{
    return OutlineDao(current());
}

void BaseManager::requireLiveBook(std::int64_t bookId) const
{
    // The check covers this moment only; a caller that suspends afterwards may resume with the
    // book gone.
    if (!bookDao().getBook(bookId))
        throw AppException(QStringLiteral("书籍不存在或已被删除"));
}
