#pragma once

#include "data/database/unsynced/sync_cloud_dao.h"
#include "data/database/write_record/write_record_dao.h"
#include "data/database/writer/book_dao.h"
#include "data/database/writer/book_group_dao.h"
#include "data/database/writer/chapter_dao.h"
#include "data/database/writer/element_dao.h"
#include "data/database/writer/outline_dao.h"
#include "data/database/writer/volume_dao.h"

// The common base of the book store's managers: the table access of the current account's writer
// database, looked up anew at every call so that a manager follows an account switch. Reading
// before the writer database is open fails. Managers read through these and write only through the
// sync manager.
class BaseManager
{
public:
    virtual ~BaseManager() = default;

    ChapterDao chapterDao() const;
    VolumeDao volumeDao() const;
    BookGroupDao groupDao() const;
    BookDao bookDao() const;
    WriteRecordDao writeRecordDao() const;
    ElementDao elementDao() const;
    SyncCloudDao syncCloudDao() const;
    OutlineDao outlineDao() const;

protected:
    // Fails with "书籍不存在或已被删除" unless the book is live, so nothing is added to a book that was
    // trashed or deleted meanwhile.
    void requireLiveBook(std::int64_t bookId) const;
};
