#include "data/database/writer/writer_document_basic_dao.h"
#include "module/processor/calls/writer_document_type_dao_calls.h"
#include "module/sync/document/document_message.h"
#include "module/write/sync/handler/sync_data_center_fixture.h"
#include "module/write/sync/handler/sync_document_basic_data_center.h"
#include "module/write/sync/handler/sync_document_entity_data_center.h"
#include "module/write/sync/handler/sync_document_write_data_center.h"
#include "module/write/sync/handler/sync_type_handler.h"
#include "tool/tasks/ui_call.h"
#include "util/text_loans.h"

#include <gtest/gtest.h>

// Document rows and entity rows of one engine operation, written by the UI thread in one
// transaction: the data centre on the worker, the real handlers and database on the UI thread.
class SyncDocumentWriteDataCenterTest : public SyncDataCenterFixture
{
protected:
    static SyncDocumentWriteDataCenter center()
    {
        return SyncDocumentWriteDataCenter(std::make_shared<SyncDocumentEntityDataCenter>());
    }

    // On the worker: book 1 with volume 2 and its chapters 3 and 4, as new documents.
    void createBook()
    {
        onWorker<void>([]() -> QCoro::Task<> {
            const QVariant book = QVariant::fromValue<qint64>(1);
            const QVariant volume = QVariant::fromValue<qint64>(2);
            QList<DocumentSpecialClient> documents {document(12, 1), document(13, 2, {{"bookId", book}}),
                document(14, 3, {{"bookId", book}, {"volumeId", volume}}),
                document(14, 4, {{"bookId", book}, {"volumeId", volume}, {"title", "第二章\U0001F600"}})};
            SyncDocumentWriteDataCenter writes = center();
            co_await writes.create(uid, std::move(documents));
        });
    }

    int rows(const char *table)
    {
        return scalar(QStringLiteral("SELECT count(*) FROM `%1`").arg(QLatin1String(table)));
    }

    QString chapterTitle(qint64 id)
    {
        const auto chapters
            = WriterDatabaseUi::getWriteDatabase(uid).writerTypeDao().listByChapterIdList({id});
        return chapters.isEmpty() ? QStringLiteral("<none>") : chapters[0].title;
    }

    // On the worker: chapter 3 retitled, chapter 4 and its document deleted, and the new chapter
    // 5 with its document, in one write; with `clash` it also makes a document with the id of one
    // that exists.
    static QCoro::Task<> rewrite(bool clash)
    {
        DocumentWrite write;
        DocumentSpecialClient added = document(14, 5, {{"bookId", QVariant::fromValue<qint64>(1)}});
        write.createDocuments.append(added);
        write.createEntities.append(added);
        if (clash)
            write.createDocuments.append(document(14, 3));
        DocumentSpecialClient retitled;
        retitled.id = 3;
        retitled.type = 14;
        retitled.attrs = someAttrs(14, {{"title", "改过的标题"}});
        write.modifyEntities.append(retitled);
        write.deleteEntities.append(reference(14, 4));
        write.deleteDocuments.append(4);
        SyncDocumentWriteDataCenter writes = center();
        co_await writes.write(uid, std::move(write));
    }
};

TEST_F(SyncDocumentWriteDataCenterTest, NewDocumentsArriveWithTheirRows)
{
    createBook();
    for (int id : {1, 2, 3, 4})
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM `document` WHERE `id` = %1").arg(id)), 1) << id;
    EXPECT_EQ(rows("book"), 1);
    EXPECT_EQ(rows("book_volume"), 1);
    EXPECT_EQ(rows("book_chapter"), 2);
    EXPECT_EQ(chapterTitle(4), QStringLiteral("第二章\U0001F600"));
}

TEST_F(SyncDocumentWriteDataCenterTest, AWriteIsAppliedWholeOrNotAtAll)
{
    createBook();
    const QString title = chapterTitle(3);
    const QString failure
        = failureOnWorker<void>([]() -> QCoro::Task<> { co_await rewrite(/*clash*/ true); });
    EXPECT_EQ(failure, QStringLiteral("新建文档失败 id:3"));
    EXPECT_EQ(chapterTitle(3), title);
    EXPECT_EQ(chapterTitle(4), QStringLiteral("第二章\U0001F600"));
    EXPECT_EQ(scalar("SELECT count(*) FROM `document` WHERE `id` IN (4, 5)"), 1);

    onWorker<void>([]() -> QCoro::Task<> { co_await rewrite(/*clash*/ false); });
    EXPECT_EQ(chapterTitle(3), QStringLiteral("改过的标题"));
    EXPECT_EQ(chapterTitle(4), QStringLiteral("<none>"));
    EXPECT_EQ(rows("book_chapter"), 2);
    EXPECT_EQ(scalar("SELECT count(*) FROM `document` WHERE `id` = 4"), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM `document` WHERE `id` = 5"), 1);
}

// A write whose rows are made one at a time as they are written: a map that cannot be read part
// way through a step undoes the rows of that step written before it, the steps before it and the
// new documents.
TEST_F(SyncDocumentWriteDataCenterTest, AnUnreadableRowPartWayUndoesTheWholeWrite)
{
    createBook();
    const QString title = chapterTitle(3);
    const QString failure = failureOnWorker<void>([]() -> QCoro::Task<> {
        SyncDocumentEntityDataCenter entity;
        const auto &chapters = dynamic_cast<const SyncTypeHandler &>(*entity.handler(14));
        const QVariantMap inBook {{"bookId", QVariant::fromValue<qint64>(1)}};
        const QList<DocumentSpecialClient> added {
            document(14, 5, inBook), document(14, 6, inBook), document(14, 7, inBook)};
        DocumentSpecialClient retitled;
        retitled.id = 3;
        retitled.type = 14;
        retitled.attrs = someAttrs(14, {{"title", "改过的标题"}});
        WriterDocumentTypeDaoCalls::WriteBatch batch;
        batch.createDocuments = document_message::fromList(
            DocumentSpecialClient::plainList(added), SyncDocumentBasicDataCenter::updateMap);
        batch.entities.push_back(chapters.modifyStep({retitled}, false));
        nlohmann::ordered_json rows = chapters.newRows(added, nullptr);
        rows[2] = 7; // not a map
        batch.entities.push_back(WriterDocumentTypeDaoCalls::AddRows<WriterDocumentTypeDaoCalls::Chapter> {
            std::move(rows), false});
        co_await callUi<WriterDocumentTypeDaoCalls::WriteDocuments>(uid, std::move(batch));
    });
    EXPECT_NE(failure, QStringLiteral("<no failure>"));
    EXPECT_EQ(chapterTitle(3), title) << "the earlier step";
    for (qint64 id : {5, 6, 7})
        EXPECT_EQ(chapterTitle(id), QStringLiteral("<none>")) << "the step's rows before the unreadable one";
    EXPECT_EQ(scalar("SELECT count(*) FROM `document` WHERE `id` IN (5, 6, 7)"), 0) << "the new documents";
    EXPECT_EQ(rows("book_chapter"), 2);
}

TEST_F(SyncDocumentWriteDataCenterTest, AModifiedRowSetsItsCidOnlyWhenWrittenById)
{
    createBook();
    // Counts the updates that set the cid: SQLite rewrites the unique cid index entry for each.
    exec(QStringLiteral("CREATE TEMP TABLE `cid_writes` (`id` INTEGER)"));
    exec(QStringLiteral("CREATE TEMP TRIGGER `cid_written` AFTER UPDATE OF `cid` ON main.`document` "
                        "BEGIN INSERT INTO `cid_writes` VALUES (new.`id`); END"));
    struct Case
    {
        const char *name;
        qint64 id;
        bool byCid;
        bool newCid;
        int cidWrites;
    };
    const Case cases[] = {
        {"a row read by its cid keeps it", 3, true, false, 0},
        {"a row written by id takes a new cid it carries", 2, false, true, 1},
    };
    WriterDocumentBasicDao &rows = WriterDatabaseUi::getWriteDatabase(uid).writerBasicDao();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM `cid_writes`"));
        const QList<DocumentClient> before = rows.queryById({c.id});
        ASSERT_EQ(before.size(), 1);
        DocumentClient changed = before[0];
        if (c.newCid)
            changed.cid = QString(32, QLatin1Char('c'));
        changed.chain = QStringLiteral("9:-1");
        changed.size += 77;
        changed.changed += 5;
        changed.status = 2;
        onWorker<void>([changed, byCid = c.byCid]() -> QCoro::Task<> {
            DocumentWrite write;
            write.modifyDocuments.append(changed);
            write.modifiedByCid = byCid;
            SyncDocumentWriteDataCenter writes = center();
            co_await writes.write(uid, std::move(write));
        });
        const QList<DocumentClient> after = rows.queryById({c.id});
        ASSERT_EQ(after.size(), 1);
        EXPECT_EQ(after[0].cid, changed.cid);
        EXPECT_EQ(after[0].chain, changed.chain);
        EXPECT_EQ(after[0].size, changed.size);
        EXPECT_EQ(after[0].changed, changed.changed);
        EXPECT_EQ(after[0].status, changed.status);
        EXPECT_EQ(after[0].type, before[0].type);
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM `cid_writes`")), c.cidWrites);
        // The unique index finds the row by the cid it holds.
        EXPECT_EQ(scalar(QStringLiteral("SELECT `id` FROM `document` INDEXED BY `document_cid_unique` "
                                        "WHERE `cid` = '%1'")
                             .arg(changed.cid)),
            c.id);
    }
}

TEST_F(SyncDocumentWriteDataCenterTest, DependentsOfSeveralKindsComeOnceInOneTask)
{
    createBook();
    const QList<std::int64_t> found = onWorker<QList<std::int64_t>>([]() -> QCoro::Task<QList<std::int64_t>> {
        SyncDocumentWriteDataCenter writes = center();
        const QList<DocumentClient> deleted {reference(13, 2), reference(12, 1), reference(14, 3)};
        QList<std::int64_t> ids = co_await writes.dependents(uid, deleted);
        co_return ids;
    });
    // The volume's chapters, then the book's volume (its chapters came already); chapters have none.
    EXPECT_EQ(found, QList<std::int64_t>({3, 4, 2}));
}

// A chapter's long text is lent to the UI thread for the span of the write instead of copied into the
// message: it reaches the row whole by every road a write takes, and no loan outlives its write.
TEST_F(SyncDocumentWriteDataCenterTest, LongTextsReachTheirRowsWholeAndNoLoanOutlivesTheWrite)
{
    createBook();
    struct Case
    {
        const char *name;
        qint64 id;
        // 0: a document write, 1: a new document, 2: the type's own modify call.
        int road;
    };
    const Case cases[] = {
        {"modified in a document write", 3, 0},
        {"created with its document", 6, 1},
        {"modified by the type's own call", 4, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString text;
        while (text.size() < 6000)
            text += QStringLiteral("　　“𠀀字”<p>%1</p>\n").arg(c.name);
        onWorker<void>([text, c]() -> QCoro::Task<> {
            const QVariantMap values {{"bookId", QVariant::fromValue<qint64>(1)}, {"content", text}};
            SyncDocumentWriteDataCenter writes = center();
            if (c.road == 1) {
                auto creating = writes.create(uid, {document(14, c.id, values)});
                co_await std::move(creating);
                co_return;
            }
            DocumentSpecialClient changed;
            changed.id = c.id;
            changed.type = 14;
            changed.attrs = someAttrs(14, values);
            if (c.road == 0) {
                DocumentWrite write;
                write.modifyEntities.append(changed);
                auto writing = writes.write(uid, std::move(write));
                co_await std::move(writing);
            } else {
                SyncDocumentEntityDataCenter entity;
                auto modifying = entity.handler(14)->modifyDocumentEntity(uid, {changed}, false);
                co_await std::move(modifying);
            }
        });
        const auto chapters
            = WriterDatabaseUi::getWriteDatabase(uid).writerTypeDao().listByChapterIdList({c.id});
        ASSERT_EQ(chapters.size(), 1);
        EXPECT_EQ(chapters[0].content, text);
        EXPECT_EQ(TextLoans::lentNow(), 0);
    }
}

// A write whose loans ended before the UI thread read them (its sender gave up on the call, the worker
// ended) fails whole: the chapter keeps the text it had, never an empty one, and the rows written
// before it in the same write are undone.
TEST_F(SyncDocumentWriteDataCenterTest, ATextWhoseLoanEndedFailsTheWriteAndLeavesTheChapterAsItWas)
{
    createBook();
    QString kept;
    while (kept.size() < 3000)
        kept += QStringLiteral("　　原来的正文“𠀀”。\n");
    onWorker<void>([kept]() -> QCoro::Task<> {
        DocumentSpecialClient chapter;
        chapter.id = 3;
        chapter.type = 14;
        chapter.attrs = someAttrs(14, {{"content", kept}});
        DocumentWrite write;
        write.modifyEntities.append(chapter);
        SyncDocumentWriteDataCenter writes = center();
        auto writing = writes.write(uid, std::move(write));
        co_await std::move(writing);
    });
    const QString title = chapterTitle(4);
    const QString failure = failureOnWorker<void>([kept]() -> QCoro::Task<> {
        SyncDocumentEntityDataCenter entity;
        const auto &chapters = dynamic_cast<const SyncTypeHandler &>(*entity.handler(14));
        DocumentSpecialClient retitled;
        retitled.id = 4;
        retitled.type = 14;
        retitled.attrs = someAttrs(14, {{"title", "改过的标题"}});
        DocumentSpecialClient rewritten;
        rewritten.id = 3;
        rewritten.type = 14;
        rewritten.attrs = someAttrs(
            14, {{"content", QString(kept).replace(QStringLiteral("原来"), QStringLiteral("新的"))}});
        WriterDocumentTypeDaoCalls::WriteBatch batch;
        {
            TextLoans loans;
            batch.entities.push_back(chapters.modifyStep({retitled, rewritten}, false, &loans));
        }
        auto sending = callUi<WriterDocumentTypeDaoCalls::WriteDocuments>(uid, std::move(batch));
        co_await std::move(sending);
    });
    EXPECT_EQ(failure, QStringLiteral("传来的文本已失效"));
    const auto chapter = WriterDatabaseUi::getWriteDatabase(uid).writerTypeDao().listByChapterIdList({3});
    ASSERT_EQ(chapter.size(), 1);
    EXPECT_EQ(chapter[0].content, kept);
    EXPECT_EQ(chapterTitle(4), title) << "the row before it in the same step";
}
