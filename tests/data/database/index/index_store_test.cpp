/*
 * Tests the per-account store of element names and book patterns, and the handle through which a
 * worker thread reaches it. Most cases use the fixture's store for account 7 directly on the test
 * thread. The worker cases call connect, use indexes() and then close, all on the same new thread,
 * while the test thread watches its own store object for reports of the changes. The last test
 * needs no store and checks only the text forms.
 */
#include "data/database/index/element_name_index.h"
#include "testkit/on_new_thread.h"
#include "testkit/temp_home.h"
#include "testkit/wait.h"
#include "util/app_exception.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Gives each test an empty store for account 7 in its temporary home. The store is a member of
// this class, so it is destroyed before the base class's own members.
class IndexStoreTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        store = IndexStore::open(path(QStringLiteral("indexes")), 7);
    }
    void TearDown() override { ElementNameIndex::close(); }

    // Keeps the order of the entries, so comparing the result checks sorting as well as content.
    QStringList names(const QList<EBook> &books)
    {
        QStringList result;
        for (const EBook &book : books)
            result << book.name;
        return result;
    }

    std::unique_ptr<IndexStore> store;
};

// Lets queued deliveries arrive until the condition holds (or a generous bound passes).
// Runs fn on a thread of its own, as the worker does, and waits for it to end.
void onWorkerThread(const std::function<void()> &fn)
{
    testkit::onNewThread(fn);
}

} // namespace

TEST_F(IndexStoreTest, SameNameInOneBookReplacesTheOlderEntryUnderANewId)
{
    QList<EBook> first {
        EBook::make(1, 100, 1, QStringLiteral("林风")), EBook::make(1, 100, 1, QStringLiteral("小风"))};
    // putBooks writes the new ids back into the list it is given, which is why the list is not
    // const.
    store->putBooks(first);
    ASSERT_GT(first[0].id, 0);
    EXPECT_EQ(first[1].id, first[0].id + 1);

    QList<EBook> second {EBook::make(1, 200, 2, QStringLiteral("林风")),
        EBook::make(2, 300, 1, QStringLiteral("林风")), EBook::make(1, 201, 1, QStringLiteral("林FENG")),
        EBook::make(1, 202, 1, QStringLiteral("林feng"))};
    // An entry is unique by book and exact name. Book 1 starts with 2 entries, gets 3 more and
    // loses the old 林风, which leaves 4; names that differ only in case are kept apart, and book 2
    // is not touched.
    store->putBooks(second);
    EXPECT_GT(second[0].id, first[1].id);

    const QList<EBook> book1 = store->booksByBid(1);
    EXPECT_EQ(book1.size(), 4); // 小风, 林风 (element 200), and the two case variants
    EXPECT_TRUE(store->booksByEid(200).size() == 1);
    // Element 100 lost 林风 to element 200, but its other name stays.
    EXPECT_EQ(names(store->booksByEid(100)), QStringList {QStringLiteral("小风")});
    EXPECT_EQ(store->booksByBid(2).size(), 1); // another book keeps its own entry
}

TEST_F(IndexStoreTest, BookEntriesComeLongestFirst)
{
    QList<EBook> books {EBook::make(3, 1, 1, QStringLiteral("甲乙")),
        EBook::make(3, 2, 1, QStringLiteral("丙")), EBook::make(3, 3, 1, QStringLiteral("丁戊己")),
        EBook::make(4, 4, 1, QStringLiteral("庚辛壬癸"))};
    store->putBooks(books);
    // The order is by length, 3, 2, 1, and not by insertion. The four-character name is absent
    // because it belongs to book 4.
    EXPECT_EQ(names(store->booksByBid(3)), (QStringList {"丁戊己", "甲乙", "丙"}));
    EXPECT_EQ(store->booksByBid(3).first().length, 3);
}

TEST_F(IndexStoreTest, ElementEntriesAreFoundAndRemovedByElement)
{
    QList<EBook> books {EBook::make(1, 9, 1, QStringLiteral("甲")),
        EBook::make(1, 9, 1, QStringLiteral("乙")), EBook::make(1, 8, 1, QStringLiteral("丙"))};
    store->putBooks(books);
    // Element 9 has two names, and the one stored first is returned.
    EXPECT_EQ(store->firstByEid(9)->name, QStringLiteral("甲"));
    EXPECT_FALSE(store->firstByEid(5).has_value());
    EXPECT_TRUE(store->deleteBook(books[0].id));
    // Deleting reports whether an entry was there, so the second call gives false.
    EXPECT_FALSE(store->deleteBook(books[0].id));
    // The result is the number of entries removed: one, as the other name of element 9 is already
    // gone.
    EXPECT_EQ(store->deleteByEid(9), 1);
    EXPECT_EQ(names(store->booksByBid(1)), QStringList {QStringLiteral("丙")});
}

TEST_F(IndexStoreTest, PatternsByBook)
{
    EXPECT_FALSE(store->patternCounter(5).has_value());
    store->putPattern({5, 1, QStringLiteral("«[^‼]+‼|林风")});
    // A book has a single pattern, so this put replaces the first along with its counter.
    store->putPattern({5, 2, QStringLiteral("«[^‼]+‼|林风|小风")});
    EXPECT_EQ(store->patternCounter(5), 2);
    EXPECT_EQ(store->getPattern(5)->pattern, QStringLiteral("«[^‼]+‼|林风|小风"));
    EXPECT_TRUE(store->deletePattern(5));
    EXPECT_FALSE(store->getPattern(5).has_value());
}

TEST_F(IndexStoreTest, AFailedWriteLeavesNothingBehind)
{
    // write must undo the put when its function throws, and must let the exception through to the
    // caller.
    EXPECT_THROW(store->write([&] {
        store->putPattern({5, 1, QStringLiteral("a")});
        throw AppException(QStringLiteral("中断"));
    }),
        AppException);
    EXPECT_FALSE(store->getPattern(5).has_value());
}

TEST_F(IndexStoreTest, PatternsWrittenOnTheWorkerReachTheWatchersOnThisThread)
{
    // Only watched books are reported, so this has to come before the worker's change.
    store->watchPattern(5);
    QList<qint64> reported;
    QObject::connect(
        store.get(), &IndexStore::patternChanged, store.get(), [&](qint64 bid) { reported << bid; });
    auto other = IndexStore::open(path(QStringLiteral("indexes")), 8); // another account's store
    other->watchPattern(5);
    int otherReports = 0;
    QObject::connect(other.get(), &IndexStore::patternChanged, other.get(), [&] { ++otherReports; });

    onWorkerThread([&] {
        ElementNameIndex::connect(home(), 7);
        IndexStore &work = ElementNameIndex::indexes();
        // Both puts share one write and so one commit. Book 6 is changed as well but not watched,
        // so it must not show up among the reports.
        work.write([&] {
            work.putPattern({5, 1, QStringLiteral("«[^‼]+‼|林风")});
            work.putPattern({6, 1, QStringLiteral("«[^‼]+‼|别书")});
        });
        ElementNameIndex::close();
    });

    ASSERT_TRUE(waitUntil([&] { return !reported.isEmpty(); }));
    // Gives a surplus report the chance to arrive; without this pass a duplicate could come after
    // the check and go unseen.
    QCoreApplication::processEvents();
    EXPECT_EQ(reported, QList<qint64> {5}); // one commit, one report, only for the watched book
    EXPECT_EQ(store->getPattern(5)->pattern, QStringLiteral("«[^‼]+‼|林风"));
    EXPECT_EQ(store->getPattern(6)->changed, 1);

    // The removal on the worker is reported too.
    onWorkerThread([&] {
        ElementNameIndex::connect(home(), 7);
        ElementNameIndex::indexes().deletePattern(5);
        ElementNameIndex::close();
    });
    // The second report is the deletion, following the one for the put.
    ASSERT_TRUE(waitUntil([&] { return reported.size() == 2; }));
    EXPECT_FALSE(store->getPattern(5).has_value());
    // The other store watches the same book number, but for account 8, so changes in account 7
    // must not reach it.
    EXPECT_EQ(otherReports, 0);
}

TEST_F(IndexStoreTest, WorkerHandleSwitchesAccountsAndRefusesASwitchBeforeOpening)
{
    onWorkerThread([&] {
        // A switch needs a connected handle; the refused call must not leave a half-opened one
        // behind.
        EXPECT_THROW(ElementNameIndex::masterSwitch(3, true), AppException);
        EXPECT_FALSE(ElementNameIndex::hasIndexes());
        ElementNameIndex::connect(home(), 3);
        EXPECT_EQ(ElementNameIndex::indexes().uid(), 3);
        ElementNameIndex::masterSwitch(0, false);
        EXPECT_EQ(ElementNameIndex::indexes().uid(), 0);
        EXPECT_TRUE(
            ElementNameIndex::indexes().path().endsWith(QStringLiteral("/indexes/writer_indexes_0.db")));
        ElementNameIndex::close();
    });
    // Runs after the worker has closed its handle, so the file must outlast it. Only the first
    // listed file is checked.
    for (const QString &file : IndexStore::storeFiles(path(QStringLiteral("indexes")), 0).mid(0, 1))
        EXPECT_TRUE(QFile::exists(file));
}

// The text forms put names and patterns in as they are: a "%1" in a name is not a placeholder.
TEST(IndexTextTest, NamesAndPatternsAreWrittenAsTheyAre)
{
    // Chained QString::arg calls would replace a "%1" that came in with the name. The length of 5
    // counts 林 and the four plain characters.
    EBook book = EBook::make(3, 9, 2, QStringLiteral("林%1%2"));
    EXPECT_EQ(book.toString(), QStringLiteral("EBook{eid: 9, bid: 3, type: 2, name: 林%1%2, length: 5}"));
    EPattern pattern;
    pattern.bid = 3;
    pattern.pattern = QStringLiteral("(林%1%2|%3)");
    pattern.changed = 4;
    EXPECT_EQ(pattern.toString(), QStringLiteral("EPattern{bid: 3, pattern: (林%1%2|%3), changed: 4}"));
}
