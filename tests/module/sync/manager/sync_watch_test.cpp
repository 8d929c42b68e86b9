/*
 * Registers watches through the manager, causes notices by real document operations or by post(),
 * and compares what the callbacks heard. The SyncWatchTest helper watchAll writes each notice as
 * one string into `heard`, so a single list comparison checks content, order and count together.
 * Later tests use their own callbacks for single-document and target watches. Watches kept in
 * `unwatches` are removed at teardown, and a test may end one earlier through its handle.
 */
#include "module/write/sync/doc_book.h"
#include "module/write/sync/doc_book_chapter.h"
#include "sync_manager_fixture.h"

#include <gtest/gtest.h>

// Watches over the real engine's notices; notices the engine does not make on demand (an empty
// list, a sync-state change) are posted by the worker as the engine posts them.
class SyncWatchTest : public SyncManagerFixture
{
protected:
    void TearDown() override
    {
        // The test body has returned by now, so callbacks holding its locals by reference must not
        // run again; that is why the watches go before the base teardown. Handles a test has
        // already called are called a second time here, which relies on a repeated unwatch doing
        // nothing.
        for (const Unwatch &unwatch : unwatches)
            unwatch();
        SyncManagerFixture::TearDown();
    }

    // A watch that writes "<status kind> <ids> local|engine" or "reset" into `heard`.
    Unwatch watchAll(std::optional<QList<std::int64_t>> ids = std::nullopt,
        std::optional<QList<DocType>> types = std::nullopt)
    {
        // An absent optional means no filter, which differs from an empty list: empty types let no
        // record through.
        Unwatch unwatch = manager.watchDocStatus(
            [this](const QList<DocumentClient> &records, bool local) {
                QStringList idsHeard;
                for (const DocumentClient &record : records)
                    idsHeard << QString::number(record.id);
                // An empty record list joins to an empty string, so its line reads "records
                // engine" with two spaces.
                heard << QStringLiteral("records %1 %2").arg(idsHeard.join(','), local ? "local" : "engine");
            },
            [this] { heard << QStringLiteral("reset"); }, std::move(ids), std::move(types));
        unwatches.append(unwatch);
        return unwatch;
    }

    // Builds a record as a notice carries it. In these tests `change` is -1 for a creation, -2 for
    // a deletion and otherwise a mask of changed attributes, while `changed` is the counter
    // compared with the one a page holds.
    static DocumentClient record(
        std::int64_t id, int type, std::int64_t change, std::int64_t changed = 0, bool syncChange = false)
    {
        DocumentClient client;
        client.id = id;
        client.type = type;
        client.change = change;
        client.changed = changed;
        client.syncChange = syncChange;
        return client;
    }

    // Creates the chapter through the manager, so the call itself causes a local notice for
    // watches already registered.
    DocumentSpecialClient chapter(const char *title = "第一章")
    {
        return waitFor(manager.createDocument(attrs(14, {{"title", QString::fromUtf8(title)}})));
    }

    QList<Unwatch> unwatches;
    QStringList heard;
};

TEST_F(SyncWatchTest, AWatchWithoutFilterHearsEveryNoticeAsItCame)
{
    watchAll();
    const DocumentSpecialClient first = chapter();
    const DocumentSpecialClient changed
        = waitFor(manager.modifyDocument(first, changes(14, {{"title", "改"}})));
    waitFor(manager.deleteDocument(changed.id));
    post(DocumentStatus::modify, {}, false);
    // The refresh is heard as a reset, which carries no records.
    waitFor(manager.refreshDocument());
    settle();
    const QString id = QString::number(first.id);
    EXPECT_EQ(heard,
        QStringList({"records " + id + " local", "records " + id + " local", "records " + id + " local",
            "records  engine", "reset"}));
}

TEST_F(SyncWatchTest, TypesPassCreationsDeletionsAndTheirOwnAttributes)
{
    const QList<DocType> titles {DocType::change(14, {DocBookChapter::markTitle()})};
    // Five operations follow and three are heard: the creation, the title change and the deletion.
    // Creation and deletion pass although the filter names only the title.
    watchAll(std::nullopt, titles);
    const DocumentSpecialClient one = chapter();
    const DocumentSpecialClient counted
        = waitFor(manager.modifyDocument(one, changes(14, {{"wordCount", n(300)}})));
    const DocumentSpecialClient titled
        = waitFor(manager.modifyDocument(counted, changes(14, {{"title", "新"}})));
    waitFor(manager.createDocument(attrs(12)));
    waitFor(manager.deleteDocument(titled.id));
    settle();
    const QString id = QString::number(one.id);
    // The word count alone and the book pass nothing.
    EXPECT_EQ(heard,
        QStringList({"records " + id + " local", "records " + id + " local", "records " + id + " local"}));
}

TEST_F(SyncWatchTest, TheFilterTable)
{
    // The two masks must not share a bit, or the "other attribute" case would pass the title
    // filter.
    const std::int64_t titleMask = DocBookChapter::markTitle()->mask();
    const std::int64_t countMask = DocBookChapter::markWordCount()->mask();
    struct Case
    {
        const char *name;
        std::optional<QList<std::int64_t>> ids;
        std::optional<QList<DocType>> types;
        QList<DocumentClient> records;
        QString heard;
    };
    const DocType titles = DocType::change(14, {DocBookChapter::markTitle()});
    // The third argument makes a sync-state change count even when no attribute bit is set.
    const DocType syncedTitles = DocType::change(14, {DocBookChapter::markTitle()}, true);
    // In "ids and types both", record 1 has a wanted id but only the word count bit, record 3 is a
    // deletion outside the ids, and record 2 alone meets both filters. In "ids keep event order"
    // the filter lists 3 before 1, yet the result is "1,3" because the notice's order counts.
    const Case cases[] = {
        {"created passes whatever the mask", std::nullopt, QList<DocType> {titles}, {record(1, 14, -1)},
            "records 1 engine"},
        {"other attribute", std::nullopt, QList<DocType> {titles}, {record(1, 14, countMask)}, "<none>"},
        {"common bit among others", std::nullopt, QList<DocType> {titles},
            {record(1, 14, countMask | titleMask)}, "records 1 engine"},
        {"sync state counts only when asked", std::nullopt, QList<DocType> {titles},
            {record(1, 14, 0, 0, true)}, "<none>"},
        {"sync state asked for", std::nullopt, QList<DocType> {syncedTitles}, {record(1, 14, 0, 0, true)},
            "records 1 engine"},
        {"other type", std::nullopt, QList<DocType> {titles}, {record(1, 13, -1)}, "<none>"},
        {"ids keep event order", QList<std::int64_t> {3, 1}, std::nullopt,
            {record(1, 14, 4), record(2, 14, 4), record(3, 13, 4)}, "records 1,3 engine"},
        {"ids and types both", QList<std::int64_t> {1, 2}, QList<DocType> {titles},
            {record(1, 14, countMask), record(2, 14, titleMask), record(3, 14, -2)}, "records 2 engine"},
        {"empty types pass nothing", std::nullopt, QList<DocType> {}, {record(1, 14, -1)}, "<none>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        Unwatch unwatch = watchAll(c.ids, c.types);
        post(DocumentStatus::modify, c.records, false);
        // Ends this case's watch before the next one begins; otherwise the earlier filters would
        // add their own lines to `heard`.
        unwatch();
        EXPECT_EQ(heard.isEmpty() ? QStringLiteral("<none>") : heard.join(" | "), c.heard);
    }
}

TEST_F(SyncWatchTest, ResetCallsTheResetCallbackOnly)
{
    bool reset = false;
    int changed = 0;
    // The filters on id and type do not hold back a reset, although it names no document.
    unwatches << manager.watchDocStatus([&changed](const QList<DocumentClient> &, bool) { ++changed; },
        [&reset] { reset = true; }, QList<std::int64_t> {1}, QList<DocType> {DocType::change(14, {})});
    // This watch has no reset callback, so the reset must neither fail on it nor reach its change
    // callback.
    unwatches << manager.watchDocStatus([&changed](const QList<DocumentClient> &, bool) { ++changed; });
    post(DocumentStatus::reset, {}, false);
    EXPECT_TRUE(reset);
    EXPECT_EQ(changed, 0);
}

TEST_F(SyncWatchTest, ASingleDocumentWatchGetsTheFirstPassingRecord)
{
    QList<std::int64_t> changes;
    unwatches << manager.watchSingleDocStatus(
        5, [&changes](const DocumentClient &record) { changes << record.changed; },
        QList<DocType> {DocType::change(14, {DocBookChapter::markTitle()})});
    const std::int64_t titleMask = DocBookChapter::markTitle()->mask();
    // Record 4 is dropped by its id. Both records of document 5 would pass, but the callback runs
    // once per notice with the first of them, so only the counter 2 is noted.
    post(DocumentStatus::modify,
        {record(4, 14, titleMask, 1), record(5, 14, titleMask, 2), record(5, 14, -2, 3)}, true);
    // The id and the title bit match here, but type 12 is not the filter's type 14, so 4 is not
    // added.
    post(DocumentStatus::modify, {record(5, 12, titleMask, 4)}, true);
    EXPECT_EQ(changes, QList<std::int64_t>({2}));
}

TEST_F(SyncWatchTest, ATargetWatchFollowsThePagesRecord)
{
    std::optional<DocumentClient> target;
    QStringList calls;
    // The target is asked for through a callback, so assigning `target` later redirects the watch
    // without registering it again.
    unwatches << manager.watchTargetDocStatus([&target] { return target; },
        [&calls](const DocumentClient &record, bool local) {
            calls << QStringLiteral("change %1%2").arg(record.changed).arg(local ? " here" : "");
        },
        [&calls] { calls << QStringLiteral("reset"); },
        [&calls](const DocumentClient &record) { calls << QStringLiteral("sync %1").arg(record.changed); });

    // Without a target only the reset is heard.
    post(DocumentStatus::modify, {record(1, 14, 4, 1)}, true);
    post(DocumentStatus::reset, {}, false);
    EXPECT_EQ(calls, QStringList({"reset"}));

    calls.clear();
    // The page holds counter 1 throughout the table. The target is not updated between cases, so
    // each record is compared with 1 and not with the case before it.
    target = record(1, 14, 0, 1);
    struct Case
    {
        const char *name;
        DocumentStatus status;
        QList<DocumentClient> records;
        bool local;
        QStringList calls;
    };
    // The first case skips document 2 and reports document 1 although its type is 13 and the
    // target's is 14: the id decides. A counter other than 1 gives a change call, for instance 4
    // gives "change 4 here". With the counter still at 1, only a set sync flag gives a call, and
    // that goes to the sync callback.
    const Case cases[] = {
        {"changed elsewhere", DocumentStatus::modify, {record(2, 14, 4, 5), record(1, 13, 4, 2)}, false,
            {"change 2"}},
        {"changed here", DocumentStatus::modify, {record(1, 14, 4, 4)}, true, {"change 4 here"}},
        {"deleted elsewhere", DocumentStatus::delete_, {record(1, 14, -2, 3)}, false, {"change 3"}},
        {"deleted here", DocumentStatus::delete_, {record(1, 14, -2, 6)}, true, {"change 6 here"}},
        {"same counter, sync state changed", DocumentStatus::modify, {record(1, 14, 0, 1, true)}, false,
            {"sync 1"}},
        {"same counter, nothing else", DocumentStatus::modify, {record(1, 14, 0, 1)}, false, {}},
        {"created is ignored", DocumentStatus::create, {record(1, 14, -1, 9)}, false, {}},
        {"other documents", DocumentStatus::modify, {record(2, 14, 4, 9)}, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        post(c.status, c.records, c.local);
        EXPECT_EQ(calls, c.calls);
    }
}

TEST_F(SyncWatchTest, ATargetChangeWatchOverTheEngine)
{
    const DocumentSpecialClient page = chapter();
    std::optional<DocumentClient> target = page;
    int refreshed = 0;
    // Registered after the page was created, so that creation is not counted.
    unwatches << manager.watchTargetDocChange([&target] { return target; }, [&refreshed] { ++refreshed; });
    // The page's own save: the counter it holds is behind the stored one.
    const DocumentSpecialClient saved = waitFor(manager.modifyDocument(page, changes(14, {{"title", "新"}})));
    settle();
    EXPECT_EQ(refreshed, 1);
    // The page now holds the saved counter, as it would after reloading.
    target = saved;
    // Another document's creation must not refresh the page; the second count comes from the
    // refresh that follows.
    chapter("第二章");
    waitFor(manager.refreshDocument());
    settle();
    EXPECT_EQ(refreshed, 2);
}

TEST_F(SyncWatchTest, UnwatchRemovesItsKeyOnceAndKeysNeverRepeat)
{
    const Unwatch first = watchAll();
    const Unwatch second = watchAll();
    EXPECT_NE(first.key(), second.key());
    EXPECT_TRUE(first.key().startsWith("status:"));
    first.unwatch();
    // A repeated call through the other form of the handle must not remove the second watch. The
    // next reset is heard exactly once: twice would mean the first watch survived, and not at all
    // that both were gone.
    first();
    post(DocumentStatus::reset, {}, false);
    EXPECT_EQ(heard, QStringList({"reset"}));
    second();
    // `heard` is not cleared, so an unchanged list shows that no watch is left.
    post(DocumentStatus::reset, {}, false);
    EXPECT_EQ(heard, QStringList({"reset"}));
}
