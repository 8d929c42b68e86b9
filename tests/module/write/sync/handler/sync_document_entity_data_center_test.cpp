/*
 * Checks how sync documents become rows of their own tables (books, volumes, chapters, outlines,
 * write records) and how those rows are changed, deleted and read back. Coroutines on the worker
 * call the entity data center, which picks a handler by document type; the tests then look at the
 * tables through SQL or the DAO. Most of the tests start from the same two books, so the expected
 * ids and counts follow from `writeTwoBooks`. The write record tests add a further effect to
 * watch: archived days that reopen, and day statistics that are cleared. Refusals are checked by
 * their exact message or code.
 */
#include "data/database/writer/writer_document_type_dao.h"
#include "entity/sync/error/doc_sync_exception.h"
#include "module/write/sync/handler/sync_data_center_fixture.h"
#include "module/write/sync/handler/sync_document_entity_data_center.h"
#include "util/argument_error.h"

#include <QDate>

#include <gtest/gtest.h>

class SyncDocumentEntityDataCenterTest : public SyncDataCenterFixture
{
protected:
    // On the worker: a book 1 with volumes 2 and 3, chapters 4 and 5 in volume 2 and chapter 6
    // (trashed) outside volumes, outline 7; and a book 8 with chapter 9.
    void writeTwoBooks()
    {
        // The rows are in place when this returns, so a test can query them at once.
        onWorker<void>([]() -> QCoro::Task<> {
            // Wraps ids and times as 64-bit values, since a bare literal would make an `int`
            // variant.
            const auto n = [](qint64 value) { return QVariant::fromValue(value); };
            QList<DocumentSpecialClient> documents {
                document(12, 1),
                document(13, 2, {{"bookId", n(1)}}),
                document(13, 3, {{"bookId", n(1)}, {"name", "第二卷"}}),
                document(14, 4, {{"bookId", n(1)}, {"volumeId", n(2)}}),
                document(14, 5, {{"bookId", n(1)}, {"volumeId", n(2)}, {"title", "第二章"}}),
                document(14, 6, {{"bookId", n(1)}, {"trashedAt", n(1700000000000)}}),
                document(15, 7, {{"bookId", n(1)}}),
                document(12, 8, {{"name", "另一本书"}}),
                document(14, 9, {{"bookId", n(8)}}),
            };
            SyncDocumentEntityDataCenter center;
            // The last argument says whether this is a first download; here it is an ordinary
            // sync.
            co_await center.createDocumentEntity(uid, documents, false);
        });
    }

    // The name is pasted into the SQL text, as a table name cannot be a bound parameter, so pass
    // fixed names only.
    int rows(const char *table)
    {
        return scalar(QStringLiteral("SELECT count(*) FROM `%1`").arg(QLatin1String(table)));
    }
};

TEST_F(SyncDocumentEntityDataCenterTest, CreateWritesEveryTypesRowsFromTheDocuments)
{
    writeTwoBooks();
    EXPECT_EQ(rows("book"), 2);
    EXPECT_EQ(rows("book_volume"), 2);
    // Chapters 4, 5 and 6 of book 1 and chapter 9 of book 8; being trashed does not keep chapter 6
    // out of the table.
    EXPECT_EQ(rows("book_chapter"), 4);
    EXPECT_EQ(rows("book_outline"), 1);
    const auto chapters = WriterDatabaseUi::getWriteDatabase(uid).writerTypeDao().listByChapterIdList({5});
    ASSERT_EQ(chapters.size(), 1);
    EXPECT_EQ(chapters[0].title, QStringLiteral("第二章"));
    EXPECT_EQ(chapters[0].volumeId, 2);
    // No cursor is passed in by `writeTwoBooks`, and a new chapter row then holds -1.
    EXPECT_EQ(chapters[0].inputCursor, -1);
}

TEST_F(SyncDocumentEntityDataCenterTest, ModifyWritesOnlyTheColumnsTheChangeCarries)
{
    writeTwoBooks();
    onWorker<void>([]() -> QCoro::Task<> {
        // Carries a title and a word count and nothing else; a column that is absent here must
        // survive the write.
        DocumentSpecialClient change;
        change.id = 4;
        change.type = 14;
        change.attrs
            = someAttrs(14, {{"title", "改过的标题"}, {"wordCount", QVariant::fromValue<qint64>(5)}});
        SyncDocumentEntityDataCenter center;
        const QList<DocumentSpecialClient> changes {change};
        co_await center.modifyDocumentEntity(uid, changes, false);
    });
    const auto chapters = WriterDatabaseUi::getWriteDatabase(uid).writerTypeDao().listByChapterIdList({4});
    ASSERT_EQ(chapters.size(), 1);
    EXPECT_EQ(chapters[0].title, QStringLiteral("改过的标题"));
    EXPECT_EQ(chapters[0].wordCount, 5);
    // The text and volume from creation are still there. Writing a full row from the change would
    // have lost them.
    EXPECT_EQ(chapters[0].content, QStringLiteral("正文"));
    EXPECT_EQ(chapters[0].volumeId, 2);
}

TEST_F(SyncDocumentEntityDataCenterTest, DeletingABookAnswersItsDependentsInTableOrder)
{
    writeTwoBooks();
    const QList<std::int64_t> dependents
        = onWorker<QList<std::int64_t>>([]() -> QCoro::Task<QList<std::int64_t>> {
              SyncDocumentEntityDataCenter center;
              // A reference is enough for a deletion: the dependents are found from the rows in
              // the database, not from the request.
              const QList<DocumentClient> deleted {reference(12, 1)};
              const QList<std::int64_t> found = co_await center.deleteDocumentEntity(uid, deleted);
              co_return found;
          });
    // Volumes, then chapters (the trashed one too), then outlines, then elements.
    EXPECT_EQ(dependents, QList<std::int64_t>({2, 3, 4, 5, 6, 7}));
    // Book 8 stays, and its chapter 9 is absent from the answer above.
    EXPECT_EQ(rows("book"), 1);
    // The dependents' rows go when the engine deletes their documents in turn.
    EXPECT_EQ(rows("book_chapter"), 4);
}

TEST_F(SyncDocumentEntityDataCenterTest, DependentsOfSeveralTypesComeOnce)
{
    writeTwoBooks();
    const QList<std::int64_t> dependents
        = onWorker<QList<std::int64_t>>([]() -> QCoro::Task<QList<std::int64_t>> {
              SyncDocumentEntityDataCenter center;
              // Three types in one call, with the volume ahead of the book that contains it, so
              // the order of the answer shows which request found an id first.
              const QList<DocumentClient> deleted {reference(13, 2), reference(12, 1), reference(14, 9)};
              const QList<std::int64_t> found = co_await center.deleteDocumentEntity(uid, deleted);
              co_return found;
          });
    // The volume's chapters 4 and 5 are the book's too; a chapter has no dependents.
    EXPECT_EQ(dependents, QList<std::int64_t>({4, 5, 3, 6, 7}));
    // The rows named in the request are gone: book 8 and volume 3 are what remain.
    EXPECT_EQ(rows("book"), 1);
    EXPECT_EQ(rows("book_volume"), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM `book_chapter` WHERE `id` = 9"), 0);
    // An empty request is allowed and gives an empty answer.
    EXPECT_EQ(onWorker<QList<std::int64_t>>([]() -> QCoro::Task<QList<std::int64_t>> {
        SyncDocumentEntityDataCenter center;
        const QList<std::int64_t> none = co_await center.deleteDocumentEntity(uid, {});
        co_return none;
    }),
        QList<std::int64_t>());
}

TEST_F(SyncDocumentEntityDataCenterTest, FillSetsTheRequestedValuesFromTheRows)
{
    writeTwoBooks();
    // Set by SQL after creation, so the filled values can only come from the rows and not from the
    // documents that made them.
    exec("UPDATE `book` SET `quickInput` = '「」;……', `cover` = 'covers/1.png' WHERE `id` = 1");
    exec("UPDATE `book_chapter` SET `history` = 'history/4.bin' WHERE `id` = 4");
    struct Filled
    {
        QVariant quickInput, cover, title, history, volumeId;
    };
    const Filled filled = onWorker<Filled>([]() -> QCoro::Task<Filled> {
        // The values given here are placeholders: the key says what is wanted, and the fill
        // replaces the value.
        FillDocumentAttr book {1, 12, someAttrs(12, {{"quickInput", ""}, {"cover", file("")}})};
        FillDocumentAttr chapter {4, 14,
            someAttrs(
                14, {{"title", ""}, {"history", file("")}, {"volumeId", QVariant::fromValue<qint64>(0)}})};
        // A request without values goes to no handler, even of a type that has none.
        FillDocumentAttr nothing {1, 99, {}};
        SyncDocumentEntityDataCenter center;
        // The list holds copies of the three requests, but their attributes are shared pointers to
        // the same objects, so the filled values can be read through `book` and `chapter`
        // afterwards.
        const QList<FillDocumentAttr> requests {book, chapter, nothing};
        co_await center.fillDocumentEntity(uid, requests);
        // Values come in the order of the type's marks.
        co_return Filled {book.attrs[1]->value(), book.attrs[0]->value(), chapter.attrs[1]->value(),
            chapter.attrs[2]->value(), chapter.attrs[0]->value()};
    });
    EXPECT_EQ(filled.quickInput, QVariant(QStringLiteral("「」;……")));
    // File columns come back wrapped as a `FileValue` around the stored path, not as a plain
    // string.
    EXPECT_EQ(filled.cover.value<FileValue>().path, QStringLiteral("covers/1.png"));
    EXPECT_EQ(filled.title, QVariant(QStringLiteral("第一章")));
    EXPECT_EQ(filled.history.value<FileValue>().path, QStringLiteral("history/4.bin"));
    EXPECT_EQ(filled.volumeId.toLongLong(), 2);
}

TEST_F(SyncDocumentEntityDataCenterTest, FillFailsWith3101BeforeSettingAnything)
{
    writeTwoBooks();
    // The document for chapter 5 stays known to the caller while its row is missing, which is the
    // first case below.
    exec("DELETE FROM `book_chapter` WHERE `id` = 5");
    struct Case
    {
        const char *name;
        QList<qint64> ids;
    };
    // In the first case chapter 4 could be filled, yet it must stay as it was because 5 cannot. In
    // the second, two requests meet a single row.
    const Case cases[] = {
        {"a deleted row", {4, 5}},
        {"an id asked twice", {4, 4}},
    };
    for (const Case &c : cases) {
        const QList<qint64> ids = c.ids;
        const std::pair<int, bool> outcome
            = onWorker<std::pair<int, bool>>([ids]() -> QCoro::Task<std::pair<int, bool>> {
                  QList<FillDocumentAttr> requests;
                  for (qint64 id : ids)
                      requests.append(FillDocumentAttr {id, 14, someAttrs(14, {{"title", "未读"}})});
                  // Stays 0 if nothing is thrown, which then fails the comparison with 3101.
                  int code = 0;
                  try {
                      SyncDocumentEntityDataCenter center;
                      co_await center.fillDocumentEntity(uid, requests);
                  } catch (const ClientDocSyncException &error) {
                      code = error.error();
                  }
                  // Looks at every request, not just the one at fault: a fill that set values
                  // before checking would leave some of them changed.
                  bool untouched = true;
                  for (const FillDocumentAttr &request : requests)
                      untouched = untouched && request.attrs[0]->value() == QVariant(QStringLiteral("未读"));
                  co_return std::pair {code, untouched};
              });
        EXPECT_EQ(outcome.first, 3101) << c.name;
        EXPECT_TRUE(outcome.second) << c.name;
    }
}

TEST_F(SyncDocumentEntityDataCenterTest, AKeyOutsideTheRowIsAConfigurationError)
{
    writeTwoBooks();
    const QString failure = onWorker<QString>([]() -> QCoro::Task<QString> {
        // An outline's `content` is no field of a volume row.
        AttrMarkPtr foreign = DocBookOutline::markContent();
        // Asks for the outline's key on volume 2, whose row exists, so the failure comes from the
        // key and not from a missing row.
        FillDocumentAttr request {2, 13, {foreign->documentAttr(QStringLiteral("x"))}};
        QString seen;
        try {
            SyncDocumentEntityDataCenter center;
            const QList<FillDocumentAttr> requests {request};
            co_await center.fillDocumentEntity(uid, requests);
        } catch (const ArgumentError &error) {
            // The full text is kept because it names the row type and the key, which is what a
            // maintainer needs to find the wrong mapping.
            seen = error.toString();
        }
        co_return seen;
    });
    EXPECT_EQ(failure,
        QStringLiteral("Invalid argument (docAttrKey): BookVolume fillDocumentEntity配置错误: content"));
}

TEST_F(SyncDocumentEntityDataCenterTest, ATypeWithoutHandlerIsRefused)
{
    const QString failure = failureOnWorker<void>([]() -> QCoro::Task<> {
        DocumentSpecialClient stray;
        // The fill test passes the same type 99 without values and it is ignored; a document to be
        // written has to have a handler, so here it must throw.
        stray.type = 99;
        SyncDocumentEntityDataCenter center;
        const QList<DocumentSpecialClient> documents {stray};
        co_await center.createDocumentEntity(uid, documents, false);
    });
    EXPECT_EQ(failure, QStringLiteral("缺少文档处理器 type:99"));
}

TEST_F(SyncDocumentEntityDataCenterTest, WriteRecordsReopenArchivedDaysUnlessFirstDownload)
{
    const qint64 today = WriterDocumentTypeDao::dayKey(QDate::currentDate());
    const qint64 yesterday = WriterDocumentTypeDao::dayKey(QDate::currentDate().addDays(-1));
    const QString device = QString(32, QLatin1Char('a'));
    // Both rows start archived: 100 on yesterday and 101 on today. `%3` appears twice and both
    // places take the device id.
    exec(QStringLiteral("INSERT INTO `write_record` (`id`, `archive`, `day`, `deviceId`, `words`) VALUES "
                        "(100, 1, %1, '%3', 'a.txt'), (101, 1, %2, '%3', 'b.txt')")
             .arg(yesterday)
             .arg(today)
             .arg(device));
    // Creates one write record for the given day. The flag is passed on because it decides whether
    // an archived day may be reopened.
    const auto write = [this](qint64 id, qint64 day, bool firstDownload) {
        onWorker<void>([id, day, firstDownload]() -> QCoro::Task<> {
            SyncDocumentEntityDataCenter center;
            const QList<DocumentSpecialClient> records {
                document(21, id, {{"day", QVariant::fromValue(day)}})};
            co_await center.createDocumentEntity(uid, records, firstDownload);
        });
    };
    // Row 200 shares its day with row 100, but a first download brings old records in bulk and
    // must leave the archived one alone.
    write(200, yesterday, true);
    EXPECT_EQ(scalar("SELECT `archive` FROM `write_record` WHERE `id` = 100"), 1)
        << "first download keeps the day filed";
    EXPECT_EQ(scalar("SELECT `archive` FROM `write_record` WHERE `id` = 200"), 0)
        << "a new row starts unfiled";
    // Not a first download, so it is the date alone that keeps row 101 archived.
    write(201, today, false);
    EXPECT_EQ(scalar("SELECT `archive` FROM `write_record` WHERE `id` = 101"), 1)
        << "today is never reopened";
    // The same day as the first write, now in an ordinary sync: row 100 goes from 1 to 0.
    write(202, yesterday, false);
    EXPECT_EQ(scalar("SELECT `archive` FROM `write_record` WHERE `id` = 100"), 0)
        << "a later record reopens its day";
}

TEST_F(SyncDocumentEntityDataCenterTest, DeletingTheLastWriteRecordClearsTheDayStatistics)
{
    const std::shared_ptr<Box> box = Dataset::openBox(QStringLiteral("calendar_5"));
    // One entry stands for the statistics, so the box length tells whether they were cleared: 1
    // means kept, 0 means cleared.
    box->put(qint64(1), BoxRecord(WriteStatDay()));
    // Creation comes first, then deletion, in one task; what is left in the table after both
    // decides about the statistics.
    const auto writeAndDelete = [this](QList<qint64> create, QList<qint64> remove) {
        return onWorker<QList<std::int64_t>>([create, remove]() -> QCoro::Task<QList<std::int64_t>> {
            SyncDocumentEntityDataCenter center;
            QList<DocumentSpecialClient> records;
            for (qint64 id : create)
                records.append(document(21, id));
            co_await center.createDocumentEntity(uid, records, true);
            QList<DocumentClient> deleted;
            for (qint64 id : remove)
                deleted.append(reference(21, id));
            const QList<std::int64_t> dependents = co_await center.deleteDocumentEntity(uid, deleted);
            co_return dependents;
        });
    };
    // Records 1 and 2 are written and 1 is deleted, so record 2 is left and the statistics must
    // stay. A write record has no dependents to answer.
    EXPECT_EQ(writeAndDelete({1, 2}, {1}), QList<std::int64_t>());
    EXPECT_EQ(box->length(), 1) << "records are left";
    // Creates nothing and deletes record 2, the last one, which is what empties the box.
    EXPECT_EQ(writeAndDelete({}, {2}), QList<std::int64_t>());
    EXPECT_EQ(box->length(), 0) << "the last record went";
    Dataset::closeBox(box);
}

TEST_F(SyncDocumentEntityDataCenterTest, TasksFollowTheAccountAfterASwitch)
{
    // Account 6 takes over from `uid`; from here on a task naming the old account must be refused.
    WriterDatabaseUi::masterSwitch(6, uid);
    const QString old = failureOnWorker<void>([]() -> QCoro::Task<> {
        SyncDocumentEntityDataCenter center;
        const QList<DocumentSpecialClient> books {document(12, 1)};
        co_await center.createDocumentEntity(uid, books, false);
    });
    EXPECT_EQ(old, QStringLiteral("无效创作数据库"));
    const qint64 yesterday = WriterDocumentTypeDao::dayKey(QDate::currentDate().addDays(-1));
    // The trailing 6 sends the insert to the new account's database, as does the 6 in the query at
    // the end.
    exec(QStringLiteral("INSERT INTO `write_record` (`id`, `archive`, `day`, `deviceId`, `words`) VALUES "
                        "(100, 1, %1, '%2', 'a.txt')")
             .arg(yesterday)
             .arg(QString(32, QLatin1Char('a'))),
        6);
    onWorker<void>([yesterday]() -> QCoro::Task<> {
        SyncDocumentEntityDataCenter center;
        const QList<DocumentSpecialClient> records {
            document(21, 300, {{"day", QVariant::fromValue(yesterday)}})};
        // No row 300 was inserted, so the day has to come from the change itself. It also shows
        // that modifying reopens an archived day, as creating does.
        co_await center.modifyDocumentEntity(6, records, false);
    });
    EXPECT_EQ(scalar("SELECT `archive` FROM `write_record` WHERE `id` = 100", 6), 0);
}
