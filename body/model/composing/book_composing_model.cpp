#include "model/composing/book_composing_model.h"

#include "data/database/sqlite/sqlite_database.h"
#include "data/database/writer/chapter_dao.h"
#include "data/database/writer/writer_database_ui.h"
#include "module/book/attr_values.h"
#include "module/sync/manager/sync_manager.h"
#include "module/write/sync/doc_book_chapter.h"
#include "page/base_view_model.h"
#include "tool/tasks/background.h"
#include "util/novel/composing.h"

#include <QList>
#include <QPair>

namespace {

using Changed = QList<QPair<std::int64_t, QString>>;

} // namespace

QCoro::Task<bool> BookComposingModel::composing(
    std::int64_t bookId, bool indent, bool removeSpaces, int blankLines)
{
    BaseViewModel *model = vm();
    if (!model)
        co_return false;
    auto laying = [bookId, indent, removeSpaces, blankLines]() -> QCoro::Task<> {
        auto composing = composeBook(bookId, indent, removeSpaces, blankLines);
        co_await std::move(composing);
    };
    auto waiting = model->waiting(std::move(laying));
    const bool done = co_await std::move(waiting);
    co_return done;
}

QCoro::Task<int> BookComposingModel::composeBook(
    std::int64_t bookId, bool indent, bool removeSpaces, int blankLines)
{
    const QString path = WriterDatabaseUi::db().database().path();
    // Read and laid out together, on a connection of its own: only the changed texts come back.
    auto job = [path, bookId, indent, removeSpaces, blankLines] {
        SqliteOpenOptions options;
        options.readOnly = true;
        options.create = false;
        SqliteDatabase db(path, options);
        Changed changed;
        for (const BookChapterPo &chapter :
            ChapterDao(db).listChapterIdVolumeIdTitleContentByBookId(bookId)) {
            FormatResult laidOut = Composing::format(chapter.content, -1, indent, removeSpaces, blankLines);
            if (laidOut.text != chapter.content)
                changed.append({chapter.id, std::move(laidOut.text)});
        }
        return changed;
    };
    auto laying = runInBackground(std::move(job));
    const Changed changed = co_await std::move(laying);
    if (changed.isEmpty())
        co_return 0;
    QList<std::int64_t> ids;
    ids.reserve(changed.size());
    for (const auto &[id, text] : changed)
        ids.append(id);
    auto fetching = syncManager().getDocumentClients(ids);
    QList<DocumentClient> records = co_await std::move(fetching);
    QList<QList<DocumentAttrPtr>> values;
    values.reserve(changed.size());
    for (const auto &[id, text] : changed)
        values.append({attr_values::of(DocBookChapter::markContent(), text),
            attr_values::of(DocBookChapter::markInputCursor(), std::int64_t(-1))});
    auto storing = syncManager().modifyDocuments(std::move(records), std::move(values));
    co_await std::move(storing);
    co_return int(changed.size());
}
