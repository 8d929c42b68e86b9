/*
 * Runs the sync manager's typed calls against the real worker and engine, and checks the results
 * in the returned records, the tables and the request log. A call goes out as a task and comes
 * back as a value or as the worker's own failure, which failureOf turns into text. Records carry a
 * counter of changes, so a caller must go on with the record from its last modify; an older one is
 * refused.
 */
#include "sync_manager_fixture.h"

#include <gtest/gtest.h>

class SyncManagerTaskTest : public SyncManagerFixture
{
};

TEST_F(SyncManagerTaskTest, ADocumentLivesThroughTheManager)
{
    const DocumentSpecialClient book = waitFor(
        manager.createDocument(attrs(12, {{"name", QString::fromUtf8("长夜")}}), EmergencyLevel::important));
    EXPECT_GT(book.id, 0);
    EXPECT_EQ(book.type, 12);
    EXPECT_EQ(book.change, -1);
    EXPECT_EQ(valueOf(book.attrs, "name"), QString::fromUtf8("长夜"));

    const DocumentSpecialClient chapter
        = waitFor(manager.createDocument(attrs(14, {{"bookId", n(book.id)}, {"title", "第一章 雨"}})));
    // The first record isn't replaced: it keeps changed 0 while the table goes to 1, which makes
    // it the outdated record for the refusal below.
    const DocumentSpecialClient changed
        = waitFor(manager.modifyDocument(chapter, changes(14, {{"title", "第一章 风雨"}})));
    EXPECT_EQ(changed.id, chapter.id);
    EXPECT_EQ(changed.changed, 1);
    EXPECT_EQ(text(QStringLiteral("SELECT title FROM book_chapter WHERE id = %1").arg(chapter.id)),
        QString::fromUtf8("第一章 风雨"));

    // A record read before the last change is refused and changes nothing.
    EXPECT_EQ(failureOf(manager.modifyDocument(chapter, changes(14, {{"title", "旧"}}))),
        "文档数据已过期 changed:0 dbChanged:1");
    EXPECT_EQ(text(QStringLiteral("SELECT title FROM book_chapter WHERE id = %1").arg(chapter.id)),
        QString::fromUtf8("第一章 风雨"));
    const std::optional<DocumentClient> stored = waitFor(manager.getDocumentClient(chapter.id));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->changed, 1);
    EXPECT_EQ(stored->cid, chapter.cid);

    waitFor(manager.deleteDocument(chapter.id));
    EXPECT_FALSE(waitFor(manager.getDocumentClient(chapter.id)).has_value());
    // One of the two ids is deleted, so the whole question fails instead of giving a list of one.
    EXPECT_EQ(failureOf(manager.getDocumentClients({book.id, chapter.id})), "3101 查询的文档数目不一致");
    const QList<DocumentClient> books = waitFor(manager.getDocumentClients({book.id}));
    ASSERT_EQ(books.size(), 1);
    EXPECT_EQ(books[0].id, book.id);
    EXPECT_EQ(waitFor(manager.countDocument()), 1);
    // The remaining book was made here and not uploaded, so the account doesn't count as synced.
    EXPECT_FALSE(waitFor(manager.hasSynced()));
    EXPECT_FALSE(waitFor(manager.hasConflicted()));

    const auto asked = requests();
    ASSERT_GE(asked.size(), 2);
    // The first request belongs to the first create and carries the level passed to it.
    EXPECT_EQ(asked[0].level, EmergencyLevel::important);
}

TEST_F(SyncManagerTaskTest, BulkOperationsKeepTheOrderOfTheirLists)
{
    const QList<DocumentSpecialClient> books
        = waitFor(manager.createDocuments({attrs(12, {{"name", "甲"}}), attrs(12, {{"name", "乙"}})}));
    ASSERT_EQ(books.size(), 2);
    EXPECT_EQ(valueOf(books[1].attrs, "name"), QString::fromUtf8("乙"));

    // Records and changes are paired by position. The books are given in reverse, so pairing them
    // in the order of creation would swap the two names.
    const QList<DocumentSpecialClient> renamed = waitFor(manager.modifyDocuments(
        {books[1], books[0]}, {changes(12, {{"name", "乙二"}}), changes(12, {{"name", "甲二"}})}));
    ASSERT_EQ(renamed.size(), 2);
    EXPECT_EQ(renamed[0].id, books[1].id);
    EXPECT_EQ(text(QStringLiteral("SELECT name FROM book WHERE id = %1").arg(books[0].id)),
        QString::fromUtf8("甲二"));

    const QList<DocumentClient> both = waitFor(manager.getDocumentClients({books[1].id, books[0].id}));
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[0].id, books[1].id);
    EXPECT_EQ(both[1].changed, 1);

    waitFor(manager.deleteDocuments({books[0].id, books[1].id}));
    EXPECT_EQ(waitFor(manager.countDocument()), 0);
    EXPECT_EQ(rows("book"), 0);
}

TEST_F(SyncManagerTaskTest, CommandsReachTheEngineAtTheirLevels)
{
    auto lastRequest = [this] {
        const auto asked = requests();
        if (asked.isEmpty())
            return QStringLiteral("<none>");
        return toString(asked.last().level) + (asked.last().showError ? QStringLiteral(" shown") : QString());
    };
    struct Case
    {
        const char *name;
        std::function<QCoro::Task<>()> command;
        QString request;
    };
    // Each command is a function, not a task, so it starts when its row is reached. Started
    // together, the requests would mix and the newest one would say nothing about the row.
    const Case cases[] = {
        {"sync", [this] { return manager.sync(); }, "EmergencyLevel._immediate"},
        {"sync showing errors", [this] { return manager.sync(false, true); },
            "EmergencyLevel._immediate shown"},
        {"sync on close", [this] { return manager.sync(true); }, "EmergencyLevel.fate"},
        {"checkout showing errors", [this] { return manager.checkout(true); },
            "EmergencyLevel._immediateCheckout shown"},
        {"overwrite allowed", [this] { return manager.uploadAllowOverwrite(12); },
            "EmergencyLevel._immediate shown"},
        {"compaction", [this] { return manager.optimizeCloudSpace(); }, "EmergencyLevel._immediateCheckout"},
        {"checkout again", [this] { return manager.resetCheckout(uid); },
            "EmergencyLevel._immediateCheckout"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        waitFor(c.command());
        EXPECT_EQ(lastRequest(), c.request);
    }
}

TEST_F(SyncManagerTaskTest, QuestionsAndSettingsAnswerTyped)
{
    EXPECT_FALSE(waitFor(manager.isManualSync()));
    waitFor(manager.setManualSync(true));
    EXPECT_TRUE(waitFor(manager.isManualSync()));
    EXPECT_FALSE(waitFor(manager.isSyncing()));
    waitFor(store.setInt(QStringLiteral("sequence:5"), 9));
    EXPECT_EQ(waitFor(manager.getCloudSequence()), 9);
    EXPECT_EQ(waitFor(manager.getCloudStat()).usageSize, 0);

    // The space and the letters outside ASCII in the name check that the path survives both the
    // crossing and the copying.
    const QString history = path(QString::fromUtf8("章节 历史.bin"));
    writeFile(history, "第一版");
    const DocumentSpecialClient chapter
        = waitFor(manager.createDocument(attrs(14, {{"history", file(history)}})));
    EXPECT_FALSE(waitFor(manager.getConflictData(chapter.id)).has_value());
    waitFor(manager.forceIntactSync(chapter.id));
    waitFor(manager.removeStatusFlag(chapter.id));
    EXPECT_EQ(waitFor(manager.getDocumentClient(chapter.id))->status, 0);

    // The created record points to the engine's own copy, not to the file handed in: the folder
    // has the record's cid, and the file keeps its name.
    const QString stored = valueOf(chapter.attrs, "history").value<FileValue>().path;
    EXPECT_EQ(stored, attrDir() + "/" + chapter.cid + QString::fromUtf8("/1024/章节 历史.bin"));
    // The copy lies beside the stored file with a suffix added, so editing it leaves the stored
    // attribute alone.
    const QString copy = waitFor(manager.createEditableAttrFile(stored));
    EXPECT_EQ(copy, stored + ".editable");
    EXPECT_EQ(readFile(copy), QByteArray("第一版"));

    waitFor(manager.refreshDocument());
    settle();
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_EQ(notices.last().status, DocumentStatus::reset);
}

TEST_F(SyncManagerTaskTest, TheWorkersFailuresReachTheCallerUnchanged)
{
    struct Case
    {
        const char *name;
        std::function<QCoro::Task<>()> job;
        QString failure;
    };
    const Case cases[] = {
        {"modify of an unknown record",
            [this]() -> QCoro::Task<> {
                DocumentClient unknown;
                unknown.id = 999;
                unknown.type = 14;
                auto modifying = manager.modifyDocument(unknown, changes(14, {{"title", "无"}}));
                co_await std::move(modifying);
            },
            "文档可能被删除"},
        {"invalid value",
            [this]() -> QCoro::Task<> {
                auto creating = manager.createDocument(attrs(14, {{"title", ""}}));
                co_await std::move(creating);
            },
            "文档14的属性\"title\"长度不正确[1,40]"},
        {"snapshot of a newer version",
            [this] {
                QFile newer(dataDir + "/快照.bak");
                newer.open(QIODevice::WriteOnly);
                // The length is given because the bytes hold zeros; without it QByteArray would
                // stop at the first zero and write one byte instead of five.
                newer.write(QByteArray("\x05\0\0\0\0", 5));
                // Closed before the path is handed on, so that no byte is left in this object's
                // buffer when the file is read.
                newer.close();
                return manager.recover(newer.fileName());
            },
            "1001 APP版本过低，不支持该快照文件"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The coroutine lambdas reach the manager through their closures, so a closure must
        // outlive its task. It does, because the cases live past the loop and each job is waited
        // for inside it.
        EXPECT_EQ(failureOf(c.job()), c.failure);
    }
    // The refused modify and create left no chapter behind.
    EXPECT_EQ(rows("book_chapter"), 0);
}
