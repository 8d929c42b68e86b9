/*
 * Lays out a whole book in two steps joined by composeBook: layOut reads and formats the chapters
 * on a background thread, then storeLaidOut writes the results through the sync manager. The
 * change counter read along with each text ties the steps together, since a result is stored only
 * while its record still has that counter. composing runs all this behind the view model's waiting
 * dialog.
 */
#include "model/composing/book_composing_model.h"

#include "data/database/sqlite/sqlite_database.h"
#include "data/database/sqlite/sqlite_transaction.h"
#include "data/database/writer/chapter_dao.h"
#include "data/database/writer/writer_database_ui.h"
#include "module/book/attr_values.h"
#include "module/sync/manager/sync_manager.h"
#include "module/write/sync/doc_book_chapter.h"
#include "page/base_view_model.h"
#include "tool/log/common_log.h"
#include "tool/tasks/background.h"
#include "util/novel/composing.h"

#include <QList>

QCoro::Task<bool> BookComposingModel::composing(
    std::int64_t bookId, bool indent, bool removeSpaces, int blankLines)
{
    BaseViewModel *model = vm();
    // Without a view model there is no dialog to run behind, so nothing is laid out.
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

QList<BookComposingModel::LaidOut> BookComposingModel::layOut(
    const QString &path, std::int64_t bookId, bool indent, bool removeSpaces, int blankLines)
{
    // This connection can neither change the database nor create a missing file; writing is left
    // to storeLaidOut.
    SqliteOpenOptions options;
    options.readOnly = true;
    options.create = false;
    SqliteDatabase db(path, options);
    // The texts and their change counters from one snapshot.
    SqliteTransaction reading(db, SqliteTransaction::Mode::Deferred);
    auto counter = db.prepare(QStringLiteral("SELECT `changed` FROM `document` WHERE `id` = ?"));
    QList<LaidOut> changed;
    for (const BookChapterPo &chapter : ChapterDao(db).listChapterIdVolumeIdTitleContentByBookId(bookId)) {
        FormatResult laidOut = Composing::format(chapter.content, -1, indent, removeSpaces, blankLines);
        // A chapter whose layout equals its text is left out, so it causes no write and does not
        // count as changed.
        if (laidOut.text == chapter.content)
            continue;
        // One prepared statement serves the whole loop. SQLite takes new bindings only after a
        // reset, so this has to come before the bind.
        counter.reset();
        counter.bind(1, chapter.id);
        if (!counter.step())
            continue; // no record to write it to
        changed.append({chapter.id, counter.columnInt64(0), std::move(laidOut.text)});
    }
    reading.commit();
    return changed;
}

QCoro::Task<int> BookComposingModel::storeLaidOut(QList<LaidOut> chapters)
{
    if (chapters.isEmpty())
        co_return 0;
    QList<std::int64_t> ids;
    ids.reserve(chapters.size());
    for (const LaidOut &chapter : chapters)
        ids.append(chapter.id);
    auto fetching = syncManager().getDocumentClients(ids);
    const QList<DocumentClient> fetched = co_await std::move(fetching);
    QList<DocumentClient> records;
    QList<QList<DocumentAttrPtr>> values;
    // Record i is paired with chapter i, which relies on the answer keeping the order of ids. The
    // second bound stops the loop at the end of a shorter answer.
    for (qsizetype i = 0; i < chapters.size() && i < fetched.size(); ++i) {
        // A chapter saved since it was read keeps the newer text: its layout was made on the older.
        if (fetched.at(i).changed != chapters.at(i).changed) {
            CommonLog::logInfo(QStringLiteral("全书排版跳过了排版期间修改的章节%1").arg(chapters.at(i).id));
            continue;
        }
        // Both lists grow together, so entry i of values belongs to entry i of records. The cursor
        // is set to -1 because a position in the old text need not fit the new one.
        records.append(fetched.at(i));
        values.append({attr_values::of(DocBookChapter::markContent(), chapters.at(i).text),
            attr_values::of(DocBookChapter::markInputCursor(), std::int64_t(-1))});
    }
    if (records.isEmpty())
        co_return 0;
    // Counted before the next line moves the list away.
    const int count = int(records.size());
    auto storing = syncManager().modifyDocuments(std::move(records), std::move(values));
    co_await std::move(storing);
    co_return count;
}

QCoro::Task<int> BookComposingModel::composeBook(
    std::int64_t bookId, bool indent, bool removeSpaces, int blankLines)
{
    // The path is fetched before the job starts, so the job carries only plain values and uses
    // neither the UI's connection nor a model.
    const QString path = WriterDatabaseUi::db().database().path();
    // Read and laid out together, on a connection of its own: only the changed texts come back.
    auto job = [path, bookId, indent, removeSpaces, blankLines] {
        return layOut(path, bookId, indent, removeSpaces, blankLines);
    };
    auto laying = runInBackground(std::move(job));
    QList<LaidOut> changed = co_await std::move(laying);
    auto storing = storeLaidOut(std::move(changed));
    const int count = co_await std::move(storing);
    co_return count;
}
