#include "module/processor/handler/biz_handler.h"

#include "data/database/writer/book_dao.h"
#include "data/database/writer/book_group_dao.h"
#include "data/database/writer/chapter_dao.h"
#include "data/database/writer/element_dao.h"
#include "data/database/writer/volume_dao.h"
#include "data/database/writer/writer_database_ui.h"
#include "module/account/master.h"
#include "tool/storage/local_value_storage.h"
#include "tool/storage/setting_keys.h"
#include "tool/tasks/task_params.h"
#include "util/app_exception.h"
#include "util/message_text.h"

#include <QVariantMap>

namespace {

TaskValue textValue(const QString &value)
{
    return message_text::from(value);
}

SqliteDatabase &currentDatabase()
{
    return WriterDatabaseUi::db().database();
}

// The call named by a "SyncApi." function, or none.
std::optional<QString> syncApiCall(const QString &function)
{
    static const QStringList calls {QStringLiteral("token"), QStringLiteral("checkout"),
        QStringLiteral("running"), QStringLiteral("commit"), QStringLiteral("discard")};
    const QString prefix = QStringLiteral("SyncApi.");
    if (!function.startsWith(prefix) || !calls.contains(function.mid(prefix.size())))
        return std::nullopt;
    return function.mid(prefix.size());
}

} // namespace

BizHandler::BizHandler(Services services)
    : _services(std::move(services))
    , _frame(*_services.network)
{ }

QCoro::Task<TaskValue> BizHandler::execute(QString function, TaskValue params)
{
    const TaskParams p(name(), function, params);
    if (function == QLatin1String("getUid"))
        co_return _services.store->optInt(setting_keys::masterUid(), 0);
    if (function == QLatin1String("getAuthor"))
        co_return textValue(Master::author());
    if (function == QLatin1String("getBookId$NameByBookId")) {
        const qint64 bookId = p.integer(0);
        const std::optional<BookPo> book = BookDao(currentDatabase()).getBookIdNameByBookId(bookId);
        if (!book)
            co_return TaskValue();
        co_return TaskValue {{"id", book->id}, {"name", textValue(book->name)}};
    }
    if (function == QLatin1String("listVolumeId$NameByBookId")) {
        const qint64 bookId = p.integer(0);
        TaskValue volumes = TaskValue::array();
        for (const BookVolumePo &volume : VolumeDao(currentDatabase()).listVolumeIdNameByBookId(bookId))
            volumes.push_back({{"id", volume.id}, {"name", textValue(volume.name)}});
        co_return volumes;
    }
    if (function == QLatin1String("listChapterId$VolumeId$Title$ContentByBookId")) {
        const qint64 bookId = p.integer(0);
        TaskValue chapters = TaskValue::array();
        for (const BookChapterPo &chapter :
            ChapterDao(currentDatabase()).listChapterIdVolumeIdTitleContentByBookId(bookId)) {
            chapters.push_back({{"id", chapter.id}, {"volumeId", chapter.volumeId},
                {"title", textValue(chapter.title)}, {"content", textValue(chapter.content)}});
        }
        co_return chapters;
    }
    // The book export reads chapters in pages: first their ids, then the texts of a few at a time,
    // so that no single call reads a whole book on this thread.
    if (function == QLatin1String("listChapterId$VolumeIdByBookId")) {
        const qint64 bookId = p.integer(0);
        TaskValue chapters = TaskValue::array();
        for (const BookChapterPo &chapter :
            ChapterDao(currentDatabase()).listChapterIdVolumeIdByBookId(bookId))
            chapters.push_back({{"id", chapter.id}, {"volumeId", chapter.volumeId}});
        co_return chapters;
    }
    if (function == QLatin1String("listChapterTitle$ContentByIds")) {
        const QList<std::int64_t> ids = p.integers(0);
        TaskValue chapters = TaskValue::array();
        for (const ChapterBodyVo &chapter : ChapterDao(currentDatabase()).listBodyByChapterIds(ids)) {
            chapters.push_back({{"id", chapter.id}, {"title", textValue(chapter.title)},
                {"content", textValue(chapter.content)}});
        }
        co_return chapters;
    }
    if (function == QLatin1String("getBookPlaceMaxSort"))
        co_return BookGroupDao(currentDatabase()).queryMaxSortByBookshelf().value_or(0);
    if (function == QLatin1String("listElement")) {
        TaskValue rows = TaskValue::array();
        for (const QVariantMap &row : ElementDao(currentDatabase()).listElement()) {
            rows.push_back({{"id", row.value(QStringLiteral("id")).toLongLong()},
                {"bookId", row.value(QStringLiteral("bookId")).toLongLong()},
                {"type", row.value(QStringLiteral("type")).toLongLong()},
                {"name", textValue(row.value(QStringLiteral("name")).toString())}});
        }
        co_return rows;
    }
    const std::optional<QString> call = syncApiCall(function);
    if (call) {
        if (!_services.syncApi)
            throw AppException(QStringLiteral("同步服务不可用"));
        // "running" and "discard" take nothing; the others their parameter object.
        const bool bare = *call == QLatin1String("running") || *call == QLatin1String("discard");
        TaskValue param = bare ? TaskValue(nullptr) : p.at(0);
        auto pending = _services.syncApi(*call, std::move(param));
        TaskValue answer = co_await std::move(pending);
        co_return answer;
    }
    if (function == QLatin1String("SyncManager.isSyncConnected"))
        co_return _services.isSyncConnected ? _services.isSyncConnected() : false;
    if (FrameBizFunctions::handles(function)) {
        auto pending = _frame.execute(function, std::move(params));
        TaskValue answer = co_await std::move(pending);
        co_return answer;
    }
    noSuchFunction(function);
}
