/*
 * Checks how an element's name field becomes index entries and one search expression per book. The
 * supervisor splits the field at the full-width comma, stores one entry per name and rebuilds the
 * book's expression with a change count. Most cases call the supervisor directly and read the
 * result back through the store; the last two go through the static writer hooks, which need an
 * index connected and a supervisor installed on the thread first. One case follows a deletion on
 * to the listeners of an open assistant.
 */
#include "data/database/index/element_name_index.h"
#include "data/database/index/index_store.h"
#include "entity/sync/document/document_client.h"
#include "module/write/element/book_assistant.h"
#include "module/write/element/creation_assistant.h"
#include "module/write/element/work/creation_supervisor.h"
#include "module/write/sync/writer_element_hooks.h"
#include "testkit/on_new_thread.h"
#include "testkit/temp_home.h"
#include "testkit/wait.h"
#include "util/app_exception.h"

#include <gtest/gtest.h>

namespace {

DocumentClient element(qint64 id)
{
    DocumentClient record;
    record.id = id;
    return record;
}

// The element's name field as the element row is written.
ColumnMap row(qint64 bookId, int type)
{
    // Both values go in as 64-bit variants, the type too, although it arrives here as an int.
    return ColumnMap {{QStringLiteral("bookId"), QVariant::fromValue<qint64>(bookId)},
        {QStringLiteral("type"), QVariant::fromValue<qint64>(type)}};
}

// The supervisor gets a function that returns the store, not the store itself, so it can be built
// as a member before SetUp has opened anything. The function must not run earlier than that, since
// the pointer is still null then.
class ElementIndexTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        store = IndexStore::open(path(QStringLiteral("indexes")), 7);
    }
    void TearDown() override
    {
        // The hooks and the index connection are static and outlive a test object, so both are
        // dropped here; otherwise an installed supervisor would still hear the names of the next
        // test.
        WriterElementHooks::clear();
        ElementNameIndex::close();
    }

    QStringList names(qint64 bid)
    {
        QStringList result;
        for (const EBook &book : store->booksByBid(bid))
            result << QStringLiteral("%1:%2").arg(book.eid).arg(book.name);
        // Sorting makes the expectations independent of the order in which the store lists
        // entries. The order is that of UTF-16 units, which is why 小三 stands before 张三 below.
        result.sort();
        return result;
    }
    QString pattern(qint64 bid)
    {
        const std::optional<EPattern> stored = store->getPattern(bid);
        return stored ? QStringLiteral("%1 %2").arg(stored->changed).arg(stored->pattern)
                      : QStringLiteral("<none>");
    }

    std::unique_ptr<IndexStore> store;
    CreationSupervisor supervisor {[this]() -> IndexStore & { return *store; }};
};

TEST_F(ElementIndexTest, RenamingKeepsAddsAndDropsNamesAndRebuildsThePattern)
{
    supervisor.onElementName(element(31), QStringLiteral("张三，小三"), row(5, 1));
    EXPECT_EQ(names(5), (QStringList {"31:小三", "31:张三"}));
    const QString first = pattern(5);
    EXPECT_TRUE(
        first == QStringLiteral("1 «[^‼]+‼|张三|小三") || first == QStringLiteral("1 «[^‼]+‼|小三|张三"))
        << first.toStdString(); // names of equal length come in any order
    // Either of the two entries may come first, so the one named 张三 is looked up. Its id is
    // compared after the rename: an entry deleted and written again under the same name would pass
    // the name check but not this one.
    const qint64 kept = store->booksByEid(31).at(0).name == QStringLiteral("张三")
        ? store->booksByEid(31).at(0).id
        : store->booksByEid(31).at(1).id;

    // The row written later carries no book or type: the stored entries give them.
    supervisor.onElementName(element(31), QStringLiteral("张三，三儿"), ColumnMap {});
    EXPECT_EQ(names(5), (QStringList {"31:三儿", "31:张三"}));
    bool keptStays = false;
    for (const EBook &book : store->booksByEid(31))
        keptStays = keptStays || book.id == kept;
    EXPECT_TRUE(keptStays) << "the unchanged name keeps its entry";
    const QString rebuilt = pattern(5);
    EXPECT_TRUE(
        rebuilt == QStringLiteral("2 «[^‼]+‼|三儿|张三") || rebuilt == QStringLiteral("2 «[^‼]+‼|张三|三儿"))
        << rebuilt.toStdString();

    supervisor.onElementName(element(32), QStringLiteral("黑风寨"), row(5, 2));
    // 黑风寨 has three units and the stored names have two, so it leads the alternatives. The count
    // is 3 because this is the third write that changed book 5.
    EXPECT_TRUE(pattern(5).startsWith(QStringLiteral("3 «[^‼]+‼|黑风寨|"))) << "longest name first";
}

TEST_F(ElementIndexTest, MetacharactersAreEscaped)
{
    supervisor.onElementName(element(40), QStringLiteral("Dr.Who，a*b"), row(6, 1));
    supervisor.onElementName(element(41), QStringLiteral("(甲)[乙]{丙}^$|?+\\"), row(6, 1));
    const QString stored = store->getPattern(6)->pattern;
    // The three names have 15, 6 and 3 units, hence their order. Each regular expression
    // metacharacter in them carries one backslash, and the doubled ones here are C++ escapes.
    EXPECT_EQ(stored, QStringLiteral("«[^‼]+‼|\\(甲\\)\\[乙\\]\\{丙\\}\\^\\$\\|\\?\\+\\\\|Dr\\.Who|a\\*b"));
    EXPECT_TRUE(QRegularExpression(stored).match(QStringLiteral("(甲)[乙]{丙}^$|?+\\")).captured()
        == QStringLiteral("(甲)[乙]{丙}^$|?+\\"));
    // An unescaped dot would accept the x, so this fails as soon as the escaping is lost.
    EXPECT_FALSE(QRegularExpression(stored).match(QStringLiteral("DrxWho")).hasMatch());
    EXPECT_TRUE(QRegularExpression(stored).match(QStringLiteral("见到Dr.Who了")).hasMatch());
}

TEST_F(ElementIndexTest, WithoutBookOrTypeNothingIsStored)
{
    supervisor.onElementName(element(50), QStringLiteral("无名"), ColumnMap {});
    // Element 51 has a book but no type, and it has no earlier entry to supply one. Book 5 must
    // therefore stay without an expression as well as without entries.
    supervisor.onElementName(element(51), QStringLiteral("无类"), ColumnMap {{QStringLiteral("bookId"), 5}});
    EXPECT_TRUE(store->booksByEid(50).isEmpty());
    EXPECT_TRUE(store->booksByEid(51).isEmpty());
    EXPECT_EQ(pattern(5), QStringLiteral("<none>"));
}

TEST_F(ElementIndexTest, DeletingTheLastElementRemovesThePatternAndTellsTheAssistant)
{
    supervisor.onElementName(element(60), QStringLiteral("林雪"), row(8, 1));
    // The assistant reads through a second store opened on the same directory, so a change made by
    // the supervisor has to travel from one store object to the other.
    auto ui = IndexStore::open(path(QStringLiteral("indexes")), 7);
    CreationAssistant assistants([&ui] { return ui.get(); });
    std::shared_ptr<BookAssistant> assistant = assistants.open(8);
    ASSERT_TRUE(assistant->pattern().has_value());
    EXPECT_EQ(assistants.open(8), assistant) << "one assistant per book";
    QStringList heard;
    // This listener is added first and throws, which puts the failure ahead of the listener that
    // records what it hears.
    assistant->addListener([](BookAssistant &) { throw AppException(QStringLiteral("坏了")); });
    const auto second = assistant->addListener([&heard](BookAssistant &a) {
        heard << (a.pattern() ? a.pattern()->pattern() : QStringLiteral("<none>"));
    });

    supervisor.onElementDelete(element(60));
    supervisor.onElementDelete(element(61)); // never indexed: nothing happens
    // The news may arrive after onElementDelete has returned, so the test waits for it instead of
    // checking at once.
    ASSERT_TRUE(waitUntil([&] { return !heard.isEmpty(); }));
    EXPECT_EQ(heard, QStringList {QStringLiteral("<none>")}) << "a failing listener does not stop the next";
    EXPECT_FALSE(assistant->pattern().has_value());

    // Only the recording listener is removed here. The throwing one stays until reset, after which
    // the count must be 0.
    assistant->delListener(second);
    supervisor.onElementName(element(62), QStringLiteral("白马"), row(8, 1));
    assistants.reset();
    EXPECT_EQ(assistant->listenerCount(), 0);
    supervisor.onElementName(element(63), QStringLiteral("青山"), row(8, 1));
    // Runs whatever is still queued, so that a late notice would be counted before the size is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(heard.size(), 1) << "removed and reset listeners hear nothing more";
}

TEST_F(ElementIndexTest, TheEngineReachesTheIndexThroughItsHooksOnTheWorker)
{
    // Connecting, installing, reporting and closing all happen on the new thread. The entries are
    // then read back through the fixture's own store, which shows that they reached the shared
    // directory.
    testkit::onNewThread([&] {
        ElementNameIndex::connect(home(), 7);
        CreationSupervisor::install();
        WriterElementHooks::elementNameChanged(
            element(70), QStringLiteral("风"), row(9, 1)); // one unit: kept
        WriterElementHooks::elementNameChanged(element(71), QStringLiteral("长风"), row(9, 1));
        ElementNameIndex::close();
    });
    EXPECT_EQ(names(9), (QStringList {"70:风", "71:长风"}));
    EXPECT_EQ(pattern(9), QStringLiteral("2 «[^‼]+‼|长风|风"));
}

TEST_F(ElementIndexTest, HeldNamesReachTheIndexOnlyWhenTold)
{
    testkit::onNewThread([&] {
        ElementNameIndex::connect(home(), 7);
        CreationSupervisor::install();
        // Declared outside the inner block because the notices have to outlive their holder: they
        // are told only after it has gone.
        QList<WriterElementHooks::NameNotice> kept;
        {
            WriterElementHooks::Held outer;
            WriterElementHooks::elementNameChanged(element(80), QStringLiteral("雪"), row(10, 1));
            {
                // A write whose rows never reach the disk: its names are dropped with it.
                WriterElementHooks::Held dropped;
                WriterElementHooks::elementNameChanged(element(81), QStringLiteral("幽灵"), row(10, 1));
            }
            // Releasing hands over the notices and ends the holding, so the name of element 82
            // goes straight to the index.
            kept = outer.release();
            // Told at once once nothing holds them.
            WriterElementHooks::elementNameChanged(element(82), QStringLiteral("山"), row(10, 1));
        }
        // Only element 80 is among them. Element 81 was reported while the inner holder was in
        // place, and that one went out of scope without a release.
        EXPECT_EQ(kept.size(), 1);
        // At this point the index knows 82 alone; 80 follows when the kept notices are told.
        const QList<EBook> told = ElementNameIndex::indexes().booksByBid(10);
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told[0].eid, 82);
        WriterElementHooks::tell(kept);
        ElementNameIndex::close();
    });
    EXPECT_EQ(names(10), (QStringList {"80:雪", "82:山"}));
}

} // namespace
