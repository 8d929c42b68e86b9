#pragma once

#include "data/database/unsynced/sync_cloud_dao.h"
#include "data/database/write_record/write_record_dao.h"
#include "data/database/writer/book_dao.h"
#include "data/database/writer/book_group_dao.h"
#include "data/database/writer/chapter_dao.h"
#include "data/database/writer/element_dao.h"
#include "data/database/writer/outline_dao.h"
#include "data/database/writer/volume_dao.h"
#include "data/database/writer/writer_database_ui.h"
#include "tool/tasks/background.h"

#include <QCoroTask>

#include <type_traits>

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

    // Runs `job(db)` on a pool thread (the global pool by default) over a read-only connection of its
    // own to the current writer database, inside one read transaction: what it reads is one snapshot.
    // The job gets copies of its inputs; the UI thread does not wait on the disk.
    template<typename F>
    static auto readInBackground(F job, QThreadPool *pool = nullptr)
        -> QCoro::Task<std::invoke_result_t<F, SqliteDatabase &>>
    {
        using Result = std::invoke_result_t<F, SqliteDatabase &>;
        const QString path = WriterDatabaseUi::db().database().path();
        auto run = [path, job = std::move(job)]() mutable {
            SqliteOpenOptions options;
            options.readOnly = true;
            options.create = false;
            SqliteDatabase db(path, options);
            db.exec(QStringLiteral("BEGIN"));
            Result value = job(db);
            db.exec(QStringLiteral("COMMIT"));
            return value;
        };
        auto reading = runInBackground(std::move(run), pool);
        Result value = co_await std::move(reading);
        co_return value;
    }

protected:
    // Fails with "书籍不存在或已被删除" unless the book is live, so nothing is added to a book that was
    // trashed or deleted meanwhile.
    void requireLiveBook(std::int64_t bookId) const;
};
