/*
 * Runs the engine's create, modify, delete and read functions and compares the answers with the
 * database rows, the files under attrDir, the notices and the sync requests. A document's change
 * column drives most expectations: -1 is created and not yet uploaded, 0 is in step with the
 * cloud, a positive value is a mask of changed attributes, and -2 is a tombstone. Since no upload
 * runs here, tests put a document into the uploaded state by writing change and chain with SQL.
 * settle() must come before notices are checked, because announcements arrive after the call has
 * answered. Refusal tests check that nothing was written as well as the message.
 */
#include "module/sync/fixture/engine_fixture.h"
#include "tool/event/scheduler.h"

#include <QDeadlineTimer>
#include <QThread>

#include <atomic>

#include <gtest/gtest.h>

// Adds nothing to the fixture and only gives these tests their own suite name. GoogleTest builds a
// new fixture object for each TEST_F, so notices gathered by one test are not seen by the next.
class DocumentManagerTest : public EngineFixture
{
};

// The two creations use different types on purpose: ids come from one sequence shared by all
// types, so the chapter gets the book's id plus one. That shared id is what joins a document row
// to its row in book or book_chapter.
TEST_F(DocumentManagerTest, CreateWritesTheDocumentAndEntityRowsUnderOneIdAndAnnouncesThem)
{
    const DocumentSpecialClient book = create(12, {{"name", "长夜"}}, "important");
    const DocumentSpecialClient chapter = create(14, {{"bookId", n(book.id)}, {"title", "第一章 雨"}});
    EXPECT_GT(book.id, 0);
    EXPECT_EQ(chapter.id, book.id + 1);
    // A new document has change -1 and its counter changed at 0. The counter goes up with each
    // accepted change, and a caller has to hand back the current value to modify the document.
    EXPECT_EQ(chapter.change, -1);
    EXPECT_EQ(chapter.changed, 0);
    EXPECT_EQ(chapter.level, 4);
    EXPECT_EQ(chapter.cid.size(), 32);
    EXPECT_EQ(text(QStringLiteral("SELECT cid FROM document WHERE id = %1").arg(chapter.id)), chapter.cid);
    EXPECT_EQ(scalar(QStringLiteral("SELECT change FROM document WHERE id = %1").arg(chapter.id)), -1);
    EXPECT_EQ(
        text(QStringLiteral("SELECT title FROM book_chapter WHERE id = %1").arg(chapter.id)), "第一章 雨");
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT bookId FROM book_chapter WHERE id = %1").arg(chapter.id)), book.id);
    EXPECT_EQ(text(QStringLiteral("SELECT name FROM book WHERE id = %1").arg(book.id)), "长夜");
    settle();
    ASSERT_EQ(notices.size(), 2);
    EXPECT_EQ(notices[1].status, DocumentStatus::create);
    EXPECT_TRUE(notices[1].local);
    ASSERT_EQ(notices[1].records.size(), 1);
    EXPECT_EQ(notices[1].records[0].id, chapter.id);
    // The first creation named a level and the second did not, so this also fixes the default:
    // without a level, a change asks at normal.
    const auto asked = requests();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].level, EmergencyLevel::important);
    EXPECT_EQ(asked[1].level, EmergencyLevel::normal);
}

// An empty outer list means there is nothing to do and is answered with an empty list. It differs
// from a single document with an empty attribute list, which the next test expects to be refused.
TEST_F(DocumentManagerTest, EmptyListsAnswerAtOnceWithoutNoticeOrRequest)
{
    EXPECT_EQ(call("createDocuments", TaskValue::array({TaskValue::array(), nullptr})), TaskValue::array());
    EXPECT_EQ(call("modifyDocuments", TaskValue::array({TaskValue::array(), TaskValue::array(), nullptr})),
        TaskValue::array());
    call("deleteDocuments", TaskValue::array({TaskValue::array(), nullptr}));
    settle();
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_TRUE(requests().isEmpty());
}

// Each case breaks one rule in an otherwise valid list, so the expected message shows which check
// refused it.
TEST_F(DocumentManagerTest, RefusedCreationsWriteNothing)
{
    const QString history = path("history.bin");
    writeFile(history, "版本");
    // One value of type 12 is added and one of type 14 removed, so the length stays that of a
    // complete list. The refusal must therefore come from the mixed types and not from the count.
    TaskValue twoTypes = values(14);
    twoTypes.push_back(value(12, "name", "书"));
    twoTypes.erase(twoTypes.begin());
    TaskValue oneShort = values(14);
    oneShort.erase(oneShort.begin());
    // A repeated value in place of a missing one is still an incomplete list.
    TaskValue repeated = values(14);
    repeated[0] = repeated[2];
    TaskValue unknownBit = values(14);
    // 1 << 20 is 1048576, the mask quoted in the expected message.
    unknownBit[0]["mask"] = 1 << 20;
    TaskValue unknownType = values(14);
    unknownType[0]["type"] = 99;
    struct Case
    {
        const char *name;
        TaskValue attrs;
        QString expected;
    };
    // The title has 41 characters because the allowed range is 1 to 40, which makes it the
    // shortest title that is too long. The file message ends in 14:1024, the type and mask of the
    // history attribute.
    const Case cases[] = {
        {"two types", twoTypes, "文档的属性类型不一致"},
        {"one value short", oneShort, "文档的属性列表不齐全"},
        {"a value repeated", repeated, "文档的属性列表不齐全"},
        {"empty list", TaskValue::array(), "文档的属性列表不能为空集"},
        {"title too long", values(14, {{"title", QString(41, QChar(u'长'))}}),
            "文档14的属性\"title\"长度不正确[1,40]"},
        {"negative word count", values(14, {{"wordCount", n(-1)}}), "文档14的属性\"wordCount\"不能小于0"},
        {"missing file", values(14, {{"history", file(path("absent.bin"))}}), "history文件不存在(14:1024)"},
        {"unknown bit", unknownBit, "不存在的文档属性 type:14 mask:1048576"},
        {"unknown type", unknownType, "不存在的文档类型 type:99"},
        // A book or volume deleted (here by another device's package) while the request travelled.
        {"book that is gone", values(14, {{"bookId", n(999)}}), "bookId所指的文档已被删除(id:999)"},
    };
    // The tables must be empty after every round, so a case that left a row or file behind would
    // also make the rounds after it fail. Look at the first failing case first.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure("createDocument", TaskValue::array({c.attrs, nullptr})), c.expected);
        EXPECT_EQ(rows("document"), 0);
        EXPECT_EQ(rows("book_chapter"), 0);
        EXPECT_EQ(filesBelow(attrDir()), QStringList());
    }
    // The valid first list is not written when the second is refused.
    TaskValue lists = TaskValue::array({values(14, {{"history", file(history)}}), oneShort});
    // The first list names a history file that does exist, so it is valid by itself. Finding no
    // file below attrDir shows that its copy is not left behind either when a later list in the
    // same call is refused.
    EXPECT_EQ(failure("createDocuments", TaskValue::array({lists, nullptr})), "文档的属性列表不齐全");
    EXPECT_EQ(rows("document"), 0);
    EXPECT_EQ(filesBelow(attrDir()), QStringList());
    settle();
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_TRUE(requests().isEmpty());
}

// The masks used here are title 4, content 8 and wordCount 16. change gathers them over several
// modifications, while modifyChange holds the bits of a single one.
TEST_F(DocumentManagerTest, ModificationsCountTheChangeAndOrTheirBitsIntoTheMask)
{
    const DocumentSpecialClient chapter = create(14);
    // A created document keeps change -1.
    const DocumentSpecialClient first = modify(chapter, 14, {{"title", "新题"}}, "writer");
    // The counter and modifyChange move, but change stays -1: a document that was never uploaded
    // has to be sent whole, so there is no use in gathering bits for it.
    EXPECT_EQ(first.changed, 1);
    EXPECT_EQ(first.change, -1);
    EXPECT_EQ(first.modifyChange, 4);
    // Once uploaded (change 0) the bits of each change are gathered.
    exec(QStringLiteral("UPDATE document SET change = 0, chain = '7:-1' WHERE id = %1").arg(chapter.id));
    // The row is read again because first still carries change -1 from before the UPDATE. The
    // counter was not touched by the SQL, so it is still 1 and the next modification is accepted.
    const DocumentClient synced = *stored(chapter.id);
    const DocumentSpecialClient second = modify(synced, 14, {{"content", "改过的正文"}, {"wordCount", n(5)}});
    // 0 | 8 | 16 gives 24. syncChange is true because this modification took the document from in
    // step to changed; the next one finds change already non-zero and reports false.
    EXPECT_EQ(second.change, 8 | 16);
    EXPECT_TRUE(second.syncChange);
    const DocumentSpecialClient third = modify(second, 14, {{"title", "再改"}});
    // The title bit is added to the stored mask: 24 | 4 gives 28. Replacing the mask instead would
    // lose the content and wordCount changes that still wait for upload.
    EXPECT_EQ(third.change, 4 | 8 | 16);
    EXPECT_FALSE(third.syncChange);
    EXPECT_EQ(third.changed, 3);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT change FROM document WHERE id = %1").arg(chapter.id)), 4 | 8 | 16);
    EXPECT_EQ(scalar(QStringLiteral("SELECT changed FROM document WHERE id = %1").arg(chapter.id)), 3);
    EXPECT_EQ(
        text(QStringLiteral("SELECT content FROM book_chapter WHERE id = %1").arg(chapter.id)), "改过的正文");
    EXPECT_EQ(text(QStringLiteral("SELECT title FROM book_chapter WHERE id = %1").arg(chapter.id)), "再改");
    settle();
    // The notice shows each change's own bits.
    ASSERT_EQ(notices.size(), 4);
    EXPECT_EQ(notices[2].status, DocumentStatus::modify);
    EXPECT_EQ(notices[2].records[0].change, 8 | 16);
    EXPECT_EQ(requests()[1].level, EmergencyLevel::writer);
}

TEST_F(DocumentManagerTest, RefusedModificationsWriteNothing)
{
    // After these two calls chapter is an outdated copy with counter 0, while current matches the
    // stored counter 1. Cases that must get past the counter check use current.
    const DocumentSpecialClient chapter = create(14);
    const DocumentSpecialClient current = modify(chapter, 14, {{"title", "一改"}});
    const DocumentSpecialClient gone = create(14);
    // Turns the document into a tombstone by hand, so its row still exists but no longer counts as
    // a document that can be modified or referred to.
    exec(QStringLiteral("UPDATE document SET change = -2, chain = '3:-1' WHERE id = %1").arg(gone.id));
    DocumentClient unknown = current;
    unknown.id = 999;
    struct Case
    {
        const char *name;
        TaskValue params;
        QString expected;
        // The single-document function is the default; only the last case names another, because
        // repeating a record needs the list form.
        const char *function = "modifyDocument";
    };
    const TaskValue twice = TaskValue::array({message::fromClient(current), message::fromClient(current)});
    const Case cases[] = {
        {"stale counter",
            TaskValue::array({message::fromClient(chapter), some(14, {{"title", "旧"}}), nullptr}),
            "文档数据已过期 changed:0 dbChanged:1"},
        {"deleted", TaskValue::array({message::fromClient(gone), some(14, {{"title", "旧"}}), nullptr}),
            "文档已被删除"},
        {"unknown id", TaskValue::array({message::fromClient(unknown), some(14, {{"title", "旧"}}), nullptr}),
            "文档可能被删除"},
        {"value of another type",
            TaskValue::array({message::fromClient(current), some(12, {{"name", "书"}}), nullptr}),
            "文档类型与属性不匹配 docType:14 attrType:12 key:name"},
        {"invalid value",
            TaskValue::array({message::fromClient(current), some(14, {{"title", ""}}), nullptr}),
            "文档14的属性\"title\"长度不正确[1,40]"},
        {"cleared diff-transferred file",
            TaskValue::array({message::fromClient(current), some(14, {{"history", file("")}}), nullptr}),
            "不能删除开启差异传输的资源型文档属性"},
        {"moved into a volume that is gone",
            TaskValue::array({message::fromClient(current), some(14, {{"volumeId", n(999)}}), nullptr}),
            "volumeId所指的文档已被删除(id:999)"},
        {"moved into a volume deleted here, not yet uploaded",
            TaskValue::array({message::fromClient(current), some(14, {{"volumeId", n(gone.id)}}), nullptr}),
            QStringLiteral("volumeId所指的文档已被删除(id:%1)").arg(gone.id)},
        // Both would pass the counter check and be written from the same stored row.
        {"same record twice in one call",
            TaskValue::array({twice,
                TaskValue::array({some(14, {{"title", "二改"}}), some(14, {{"title", "三改"}})}), nullptr}),
            "文档可能被删除", "modifyDocuments"},
    };
    // Counter 1 and title 一改 are the state left by the one accepted modification. If a refused
    // case did write, the counter would move and the later cases built on current would fail as
    // stale.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure(c.function, c.params), c.expected);
        EXPECT_EQ(scalar(QStringLiteral("SELECT changed FROM document WHERE id = %1").arg(chapter.id)), 1);
        EXPECT_EQ(
            text(QStringLiteral("SELECT title FROM book_chapter WHERE id = %1").arg(chapter.id)), "一改");
    }
    // Two records meet one attribute list. The records are also the same document twice, so the
    // message shows that the lengths are compared before repeated records are looked for.
    TaskValue lists = TaskValue::array({some(14, {{"title", "x"}})});
    TaskValue records = TaskValue::array({message::fromClient(current), message::fromClient(current)});
    EXPECT_EQ(failure("modifyDocuments", TaskValue::array({records, lists, nullptr})),
        "文档与文档属性列表数目不匹配");
}

// Triggers make the entity write fail after the checks on the values have passed. This reaches the
// rollback of rows and files, which refused input never does.
TEST_F(DocumentManagerTest, AFailureBetweenDocumentAndEntityWritesLeavesNeither)
{
    const QString history = path("history.bin");
    writeFile(history, "第一版");
    const DocumentSpecialClient chapter = create(14, {{"history", file(history)}});
    // Takes the path of the engine's own copy, which relies on history being the last attribute of
    // type 14. The copy is separate from the source file, so rewriting the source below must not
    // alter it.
    const QString stored = chapter.attrs.last()->value().value<FileValue>().path;
    EXPECT_EQ(readFile(stored), "第一版");
    // RAISE(ABORT) undoes only the failing statement and leaves the transaction open. A document
    // row written earlier in that transaction therefore disappears only if the engine rolls it
    // back.
    exec("CREATE TRIGGER refuse_insert BEFORE INSERT ON book_chapter BEGIN SELECT RAISE(ABORT, 'injected'); "
         "END");
    exec("CREATE TRIGGER refuse_update BEFORE UPDATE ON book_chapter BEGIN SELECT RAISE(ABORT, 'injected'); "
         "END");
    exec("CREATE TRIGGER refuse_delete BEFORE DELETE ON book_chapter BEGIN SELECT RAISE(ABORT, 'injected'); "
         "END");
    const QStringList filesBefore = filesBelow(attrDir());

    EXPECT_NE(failure("createDocument", TaskValue::array({values(14), nullptr})), "<no failure>");
    EXPECT_EQ(rows("document"), 1);

    // The source now holds different content, so a failed modification that had already replaced
    // the stored file would show up as 第二版 in the check below.
    writeFile(history, "第二版");
    EXPECT_NE(failure("modifyDocument",
                  TaskValue::array({message::fromClient(chapter),
                      some(14, {{"title", "改"}, {"history", file(history)}}), nullptr})),
        "<no failure>");
    EXPECT_EQ(scalar(QStringLiteral("SELECT changed FROM document WHERE id = %1").arg(chapter.id)), 0);
    EXPECT_EQ(readFile(stored), "第一版");

    EXPECT_NE(failure("deleteDocument", TaskValue::array({chapter.id, nullptr})), "<no failure>");
    EXPECT_EQ(rows("document"), 1);
    EXPECT_EQ(rows("book_chapter"), 1);
    EXPECT_EQ(filesBelow(attrDir()), filesBefore);
    settle();
    // Only the creation before the triggers is announced; the three failed calls must stay silent.
    EXPECT_EQ(notices.size(), 1);
}

// What deletion leaves depends on change. A document with -1 is unknown to the cloud and its row
// can go, while an uploaded one keeps its row with -2 so that the deletion can still be sent.
TEST_F(DocumentManagerTest, DeletionRemovesNewDocumentsAndLeavesTombstonesOfUploadedOnes)
{
    const DocumentSpecialClient fresh = create(14);
    const DocumentSpecialClient uploaded = create(14, {{"title", "已上传"}});
    exec(QStringLiteral("UPDATE document SET change = 0, chain = '7:-1', size = 300 WHERE id = %1")
             .arg(uploaded.id));
    // Id 404 does not exist. Deletion passes over it without failing, and the notice checked below
    // lists two records, not three.
    call("deleteDocuments", TaskValue::array({TaskValue::array({fresh.id, uploaded.id, 404}), nullptr}));
    EXPECT_FALSE(stored(fresh.id));
    const DocumentClient tomb = *stored(uploaded.id);
    EXPECT_EQ(tomb.change, -2);
    EXPECT_EQ(tomb.changed, 1);
    EXPECT_EQ(rows("book_chapter"), 0);
    // The 300 is the size written to the uploaded row above. The default of -1 tells a missing key
    // apart from a stored 0.
    EXPECT_EQ(store.optInt(QStringLiteral("deletedSize:5"), -1), 300);
    // Deleting the tombstone again changes nothing, but it is still announced.
    call("deleteDocument", TaskValue::array({uploaded.id, nullptr}));
    EXPECT_EQ(stored(uploaded.id)->changed, 1);
    settle();
    ASSERT_EQ(notices.size(), 4);
    EXPECT_EQ(notices[2].status, DocumentStatus::delete_);
    EXPECT_EQ(notices[2].records.size(), 2);
    EXPECT_EQ(notices[3].records.size(), 1);
    EXPECT_EQ(notices[3].records[0].change, -2);
}

TEST_F(DocumentManagerTest, DeletingABookDeletesItsDependantsAndTheirFiles)
{
    const QString history = path("history.bin");
    writeFile(history, "历史");
    const DocumentSpecialClient book = create(12);
    const DocumentSpecialClient volume = create(13, {{"bookId", n(book.id)}});
    // This chapter depends on both the book and the volume, so the walk over dependants can reach
    // it twice. It must still be deleted and announced once.
    const DocumentSpecialClient inVolume
        = create(14, {{"bookId", n(book.id)}, {"volumeId", n(volume.id)}, {"history", file(history)}});
    const DocumentSpecialClient loose = create(14, {{"bookId", n(book.id)}, {"trashedAt", n(1700000000000)}});
    const DocumentSpecialClient outline = create(15, {{"bookId", n(book.id)}});
    const DocumentSpecialClient element = create(16, {{"bookId", n(book.id)}});
    const DocumentSpecialClient other = create(14, {{"title", "别的书"}});
    exec(QStringLiteral("UPDATE document SET change = 0, chain = '9:-1', size = 10 WHERE id = %1")
             .arg(inVolume.id));
    // Makes sure a file exists at the start; otherwise the check for an empty folder at the end
    // would pass without proving anything.
    ASSERT_FALSE(filesBelow(attrDir()).isEmpty());
    settle();
    notices.clear();

    call("deleteDocument", TaskValue::array({book.id, nullptr}));
    EXPECT_EQ(rows("book"), 0);
    EXPECT_EQ(rows("book_volume"), 0);
    // The one chapter left is the one that belongs to no book here. Of the seven document rows,
    // two remain: that chapter and the tombstone.
    EXPECT_EQ(rows("book_chapter"), 1);
    EXPECT_EQ(rows("book_outline"), 0);
    EXPECT_EQ(rows("book_element"), 0);
    // The uploaded chapter stays as a tombstone; the rest are gone with their folders.
    EXPECT_EQ(rows("document"), 2);
    EXPECT_EQ(stored(inVolume.id)->change, -2);
    EXPECT_TRUE(stored(other.id));
    // The tombstone keeps only its document row; its history file goes with the rest.
    EXPECT_EQ(filesBelow(attrDir()), QStringList());
    settle();
    ASSERT_EQ(notices.size(), 1);
    QList<qint64> announced;
    for (const DocumentClient &record : notices[0].records)
        announced << record.id;
    // Sorted because the order of deletion is not part of what is tested. The expected list is
    // already ascending, since ids grow in order of creation.
    std::sort(announced.begin(), announced.end());
    EXPECT_EQ(announced, QList<qint64>({book.id, volume.id, inVolume.id, loose.id, outline.id, element.id}));
    Q_UNUSED(other);
}

// The walk would go from the book to its volume, on to the chapter row in that volume, and back to
// the book's id. Without a check it would not end.
TEST_F(DocumentManagerTest, ADependantCycleIsRefusedBeforeAnythingIsDeleted)
{
    const DocumentSpecialClient book = create(12);
    const DocumentSpecialClient volume = create(13, {{"bookId", n(book.id)}});
    // A damaged table: a chapter row that bears the book's id and lies in the book's volume.
    exec(QStringLiteral(
        "INSERT INTO book_chapter (id, bookId, volumeId, title, content, wordCount, sort, trashedAt, "
        "createdAt, updatedAt, inputCursor, history) VALUES (%1, 0, %2, 't', '', 0, 0, 0, 1, 1, -1, '')")
             .arg(book.id)
             .arg(volume.id));
    // The inserted chapter row has no document row of its own, so the count of two documents is
    // the same before and after the refusal.
    EXPECT_EQ(failure("deleteDocument", TaskValue::array({book.id, nullptr})),
        QStringLiteral("文档依赖存在循环 id:%1").arg(book.id));
    EXPECT_EQ(rows("document"), 2);
    EXPECT_EQ(rows("book"), 1);
    EXPECT_EQ(rows("book_volume"), 1);
}

TEST_F(DocumentManagerTest, ReadsAnswerRecordsCountsAndTheGuestIsAlwaysSynced)
{
    const DocumentSpecialClient a = create(12);
    const DocumentSpecialClient b = create(12, {{"name", "二"}});
    // Asks for b before a, so the answer has to follow the order of the request and not that of
    // the ids.
    const TaskValue both = call("getDocumentClients", TaskValue::array({TaskValue::array({b.id, a.id})}));
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(message::toClient(both[0]).id, b.id);
    // A missing id gives an empty value when asked for alone, but fails the whole call when it is
    // part of a list, as the next block shows.
    EXPECT_EQ(call("getDocumentClient", TaskValue::array({777})), TaskValue());
    // The exception is caught here because its code is checked along with its text. ADD_FAILURE
    // covers the case where the call returns without throwing.
    try {
        call("getDocumentClients", TaskValue::array({TaskValue::array({a.id, 777})}));
        ADD_FAILURE() << "no failure";
    } catch (const DocSyncException &error) {
        EXPECT_EQ(error.error(), 3101);
        EXPECT_EQ(error.message(), "查询的文档数目不一致");
    }
    EXPECT_EQ(call("countDocument", TaskValue::array({12, false})), 2);
    EXPECT_EQ(call("hasSynced"), false);
    EXPECT_EQ(call("hasConflicted"), false);
    EXPECT_EQ(call("isSyncing"), false);
    EXPECT_EQ(call("getCloudSequence"), 0);
    EXPECT_EQ(call("findConflict"), TaskValue::array());
}

TEST_F(DocumentManagerTest, StatusFlagsAndWholeUploads)
{
    const DocumentSpecialClient chapter = create(14);
    struct Case
    {
        const char *name;
        qint64 status;
        qint64 flag;
        QString failure;
        qint64 after;
    };
    // Clearing flag 1 from status 3 leaves 2. A status of -1 stands for every flag and must stay
    // -1; plain bit clearing would turn it into -2.
    const Case cases[] = {
        {"patch failure cleared", 3, 1, "<no failure>", 2},
        {"every flag stays", -1, 1, "<no failure>", -1},
        {"other flag refused", 1, 2, "无效状态标记:2", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("UPDATE document SET status = %1 WHERE id = %2").arg(c.status).arg(chapter.id));
        EXPECT_EQ(failure("removeStatusFlag", TaskValue::array({chapter.id, c.flag})), c.failure);
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT status FROM document WHERE id = %1").arg(chapter.id)), c.after);
    }
    EXPECT_EQ(failure("removeStatusFlag", TaskValue::array({404, 1})), "文档不存在:404");
    EXPECT_EQ(failure("forceIntactSync", TaskValue::array({404})), "文档不存在:404");

    // A created document is uploaded whole anyway: nothing happens.
    settle();
    // Counted after settle(), so the request made by the creation is already included in the
    // number compared below.
    const qsizetype before = requests().size();
    call("forceIntactSync", TaskValue::array({chapter.id}));
    EXPECT_EQ(requests().size(), before);
    // A synced one with diff bases gets its diff-transferred bits and loses the bases.
    exec(QStringLiteral("UPDATE document SET change = 0, chain = '7:-1' WHERE id = %1").arg(chapter.id));
    const QString base = documentDir() + "/diff/" + chapter.cid + "/8";
    // A base is stored only for bit 8, yet 1024 is expected in change too: the mask takes in each
    // diff-transferred attribute, whether or not a base exists for it.
    writeFile(base, "基");
    notices.clear();
    call("forceIntactSync", TaskValue::array({chapter.id}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT change FROM document WHERE id = %1").arg(chapter.id)), 8 | 1024);
    EXPECT_FALSE(QFileInfo::exists(base));
    settle();
    ASSERT_EQ(notices.size(), 1);
    // The notice carries 0 because no value was changed, although the row now holds 8 | 1024,
    // which is 1032. syncChange is what tells listeners that the document has to be uploaded
    // again.
    EXPECT_EQ(notices[0].records[0].change, 0);
    EXPECT_TRUE(notices[0].records[0].syncChange);
    EXPECT_EQ(requests().last().level, EmergencyLevel::important);
}

// The worker's loop is never blocked by a change waiting for the UI thread: the engine's timers
// (keep-alive, retry, block, debounce) keep firing while the change holds the lock.
TEST_F(DocumentManagerTest, TheWorkersTimersKeepFiringWhileAChangeAwaitsTheUiThread)
{
    const DocumentSpecialClient chapter = create(14);
    struct Ticks
    {
        // The counters are atomic because the worker writes them while the UI thread reads them in
        // its waiting loop.
        std::atomic<int> all {0};
        std::atomic<int> locked {0};
        std::atomic<bool> stop {false};
        QObject *context = nullptr;
        // Each tick arms the next one after 5 ms until stop is set. The lambda holds the shared
        // pointer by value, so the counters outlive the test body if a tick is still pending.
        static void arm(const std::shared_ptr<Ticks> &ticks)
        {
            Scheduler::system().schedule(std::chrono::milliseconds(5), ticks->context, [ticks] {
                ++ticks->all;
                // Tested inside the tick itself, so one count proves both things at once: the
                // worker's loop is running and the lock is held at that moment.
                if (WriterSync::instance().engine().lock().isLocked())
                    ++ticks->locked;
                if (!ticks->stop)
                    arm(ticks);
            });
        }
    };
    auto ticks = std::make_shared<Ticks>();
    // The context object is created on the worker so that it belongs to that thread and the ticks
    // run in the worker's loop.
    onWorker<void>([ticks]() -> QCoro::Task<> {
        ticks->context = new QObject();
        Ticks::arm(ticks);
        co_return;
    });
    auto modifying = process->executeTask(QStringLiteral("sync"), QStringLiteral("modifyDocument"),
        TaskValue::array({message::fromClient(chapter), some(14, {{"title", "等待中"}}), nullptr}));
    // The UI thread answers nothing until the worker's timers have fired ten times with the lock
    // held (its loop is not run here, so the change cannot get its answer before).
    QDeadlineTimer bound(60000);
    // Ten ticks need at least about 50 ms. If the worker were blocked the count would stand still,
    // and the 60 second bound turns that into a failed check instead of a hang.
    while (ticks->locked < 10 && !bound.hasExpired())
        QThread::msleep(1);
    // Copied before waitFor lets the change finish, since ticks go on after that and could raise
    // the count to ten too late.
    const int lockedWhileWaiting = ticks->locked;
    const DocumentSpecialClient changed
        = message::toSpecialClient(waitFor(std::move(modifying)), WriterDocumentTypes::markOf);
    // Stopping and deleting happen on the worker, where the context lives. No tick can run between
    // the two steps, so none re-arms itself with a deleted context.
    onWorker<void>([ticks]() -> QCoro::Task<> {
        ticks->stop = true;
        delete ticks->context;
        co_return;
    });
    EXPECT_GE(lockedWhileWaiting, 10);
    EXPECT_EQ(changed.changed, 1);
    EXPECT_EQ(text(QStringLiteral("SELECT title FROM book_chapter WHERE id = %1").arg(chapter.id)), "等待中");
}
