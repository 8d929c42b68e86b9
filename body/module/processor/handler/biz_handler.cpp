/*
 * Fills the call table with lambdas that read the current writer database, the settings store and
 * the author's name, and that pass sync calls on to a hook. Database rows are copied into small
 * value records before they leave a lambda. The constructor copies the hooks and the store pointer
 * into the lambdas, so replacing them in the services afterwards does not change the registered
 * calls.
 */
#include "module/processor/handler/biz_handler.h"

#include "data/database/writer/book_dao.h"
#include "data/database/writer/book_group_dao.h"
#include "data/database/writer/chapter_dao.h"
#include "data/database/writer/element_dao.h"
#include "data/database/writer/volume_dao.h"
#include "data/database/writer/writer_database_ui.h"
#include "module/account/master.h"
#include "module/processor/ui_calls/biz_calls.h"
#include "tool/storage/local_value_storage.h"
#include "tool/storage/setting_keys.h"
#include "tool/tasks/frame_biz_functions.h"
#include "util/app_exception.h"

#include <QVariantMap>

namespace {

using SyncApiHook = std::function<QCoro::Task<TaskValue>(QString call, TaskValue param)>;

// Asked for anew by each call, so no lambda keeps a reference to a database between calls.
SqliteDatabase &currentDatabase()
{
    return WriterDatabaseUi::db().database();
}

// An empty hook is accepted at construction and fails here, on use. This is a plain function and
// not a coroutine, so the exception leaves it directly instead of through the returned task.
QCoro::Task<TaskValue> callSyncApi(const SyncApiHook &syncApi, QString call, TaskValue param)
{
    if (!syncApi)
        throw AppException(QStringLiteral("同步服务不可用"));
    return syncApi(std::move(call), std::move(param));
}

} // namespace

BizHandler::BizHandler(Services services)
    : Handler(QStringLiteral("Biz"))
    , _services(std::move(services))
{
    // The first lambda keeps this raw pointer, so the store must outlive the handler.
    LocalValueStorage *store = _services.store.get();
    on<BizCalls::GetUid>([store] { return std::int64_t(store->optInt(setting_keys::masterUid(), 0)); });
    on<BizCalls::GetAuthor>([] { return Master::author(); });
    // The return type is spelled out because the two branches return different types. An id
    // without a book gives an empty optional, not an error.
    on<BizCalls::GetBookIdName>([](std::int64_t bookId) -> std::optional<BookIdName> {
        const std::optional<BookPo> book = BookDao(currentDatabase()).getBookIdNameByBookId(bookId);
        if (!book)
            return std::nullopt;
        return BookIdName {book->id, book->name};
    });
    on<BizCalls::ListVolumeIdName>([](std::int64_t bookId) {
        QList<BookIdName> volumes;
        for (const BookVolumePo &volume : VolumeDao(currentDatabase()).listVolumeIdNameByBookId(bookId))
            volumes.append({volume.id, volume.name});
        return volumes;
    });
    on<BizCalls::ListChapterTexts>([](std::int64_t bookId) {
        QList<ChapterFullText> chapters;
        for (const BookChapterPo &chapter :
            ChapterDao(currentDatabase()).listChapterIdVolumeIdTitleContentByBookId(bookId))
            chapters.append({chapter.id, chapter.volumeId, chapter.title, chapter.content});
        return chapters;
    });
    on<BizCalls::ListChapterPlaces>([](std::int64_t bookId) {
        QList<ChapterPlace> chapters;
        for (const BookChapterPo &chapter :
            ChapterDao(currentDatabase()).listChapterIdVolumeIdByBookId(bookId))
            chapters.append({chapter.id, chapter.volumeId});
        return chapters;
    });
    on<BizCalls::ListChapterBodies>([](const QList<std::int64_t> &ids) {
        QList<ChapterBody> chapters;
        chapters.reserve(ids.size());
        // The reader hands out views, which do not own their bytes, so each title and content is
        // copied before the callback returns. The list gets one entry per callback; the reserve
        // above sets capacity only.
        ChapterDao(currentDatabase())
            .readUtf8BodiesByChapterIds(
                ids, [&chapters](std::int64_t id, QByteArrayView title, QByteArrayView content) {
                    chapters.append({id, title.toByteArray(), content.toByteArray()});
                });
        return chapters;
    });
    // Without a maximum the answer is 0.
    on<BizCalls::GetBookPlaceMaxSort>(
        [] { return std::int64_t(BookGroupDao(currentDatabase()).queryMaxSortByBookshelf().value_or(0)); });
    on<BizCalls::ListElement>([] {
        QList<ElementName> rows;
        // A column absent from the row map reads as 0 or an empty string, so a mistyped key here
        // would not raise an error.
        for (const QVariantMap &row : ElementDao(currentDatabase()).listElement()) {
            rows.append({row.value(QStringLiteral("id")).toLongLong(),
                row.value(QStringLiteral("bookId")).toLongLong(),
                row.value(QStringLiteral("type")).toLongLong(),
                row.value(QStringLiteral("name")).toString()});
        }
        return rows;
    });

    // "running" and "discard" take nothing; the others their parameter object.
    const SyncApiHook syncApi = _services.syncApi.function();
    on<BizCalls::SyncToken>([syncApi](TaskValue param) {
        return callSyncApi(syncApi, QStringLiteral("token"), std::move(param));
    });
    on<BizCalls::SyncCheckout>([syncApi](TaskValue param) {
        return callSyncApi(syncApi, QStringLiteral("checkout"), std::move(param));
    });
    // The hook's signature has a parameter, so a call that takes none passes null.
    on<BizCalls::SyncRunning>([syncApi] { return callSyncApi(syncApi, QStringLiteral("running"), nullptr); });
    on<BizCalls::SyncCommit>([syncApi](TaskValue param) {
        return callSyncApi(syncApi, QStringLiteral("commit"), std::move(param));
    });
    on<BizCalls::SyncDiscard>([syncApi] { return callSyncApi(syncApi, QStringLiteral("discard"), nullptr); });
    std::function<bool()> connected = _services.isSyncConnected.function();
    // The hook is asked on each call, so the answer follows the live state and not the one at
    // construction.
    on<BizCalls::IsSyncConnected>([connected] { return connected ? connected() : false; });

    // Adds the frame's functions to this same table. The network pointer is dereferenced here, so
    // it must be set before construction.
    FrameBizFunctions::registerOn(calls(), *_services.network);
}
