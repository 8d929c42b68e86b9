/*
 * Checks bags of named slots that are filled after construction. A slot registers itself with its
 * bag through the this pointer and the name in its initializer, and a bag can take in another with
 * nest, so that one question to the outer bag covers both. The tests fill, call, clear, copy and
 * move such bags. They look at two results: what the bag lists as missing, and what an empty slot
 * does when used, which is to throw for a required slot and to fall back to its declared default
 * for an optional one.
 */
#include "util/hook_bag.h"

#include <utility>

#include <gtest/gtest.h>

namespace {

struct Inner : HookBag
{
    Inner()
        : HookBag("Inner")
    { }

    Required<int(int)> twice {this, "twice"};
};

struct Outer : HookBag
{
    Outer()
        : HookBag("Outer")
    {
        // Members are built before this body runs, so inner has already registered its own slot
        // when it is nested.
        nest(inner);
    }

    Required<void()> open {this, "open"};
    Required<QString(const QString &)> greet {this, "greet"};
    Required<int *> counter {this, "counter"};
    // Nobody in a room: false.
    Optional<bool()> inRoom {this, "inRoom", [] { return false; }};
    Optional<int *> spare {this, "spare", nullptr};
    int plain = 3;
    Inner inner;
};

// Only MissingHook is turned into text. Another exception passes through and fails the calling
// test, and a call that succeeds gives a text no expected message matches.
QString missingMessage(const std::function<void()> &call)
{
    try {
        call();
    } catch (const MissingHook &error) {
        return error.message();
    }
    return QStringLiteral("nothing thrown");
}

} // namespace

TEST(HookBagTest, ListsTheEmptyRequiredSlotsByBagAndName)
{
    Outer bag;
    // Outer's own slots come first in declaration order, then those of the nested bag, which keep
    // the prefix "Inner". Reordering the members of Outer changes this list.
    EXPECT_EQ(
        bag.missingRequired(), QStringList({"Outer.open", "Outer.greet", "Outer.counter", "Inner.twice"}));
    EXPECT_EQ(bag.requiredSlots(), bag.missingRequired());
    EXPECT_EQ(bag.optionalSlots(), QStringList({"Outer.inRoom", "Outer.spare"}));

    int count = 0;
    bag.open = [&count] { ++count; };
    bag.counter = &count;
    bag.inner.twice = [](int value) { return 2 * value; };
    EXPECT_EQ(bag.missingRequired(), QStringList {"Outer.greet"});
    bag.greet = [](const QString &name) { return QStringLiteral("你好，") + name; };
    EXPECT_TRUE(bag.missingRequired().isEmpty());

    bag.open();
    EXPECT_EQ(count, 1);
    EXPECT_EQ(*bag.counter, 1);
    EXPECT_EQ(bag.greet(QStringLiteral("墨")), QStringLiteral("你好，墨"));
    EXPECT_EQ(bag.inner.twice(21), 42);
}

TEST(HookBagTest, AnEmptyRequiredSlotThrowsNamingItself)
{
    Outer bag;
    EXPECT_FALSE(bag.open);
    EXPECT_FALSE(bag.counter);
    EXPECT_EQ(missingMessage([&bag] { bag.open(); }), QStringLiteral("未装配 Outer.open"));
    EXPECT_EQ(missingMessage([&bag] { bag.inner.twice(1); }), QStringLiteral("未装配 Inner.twice"));
    // The dereference throws before the addition can touch memory, so an empty pointer slot
    // behaves like an empty function slot.
    EXPECT_EQ(missingMessage([&bag] { *bag.counter += 1; }), QStringLiteral("未装配 Outer.counter"));
    bag.open = [] {};
    EXPECT_TRUE(bag.open);
    EXPECT_TRUE(bag.open.function());
    bag.open = nullptr;
    EXPECT_FALSE(bag.open.function());
}

TEST(HookBagTest, AnEmptyOptionalSlotRunsWhatItsDeclarationSays)
{
    Outer bag;
    EXPECT_FALSE(bag.inRoom);
    EXPECT_FALSE(bag.inRoom());
    EXPECT_EQ(bag.spare.get(), nullptr);

    int spare = 0;
    bag.inRoom = [] { return true; };
    bag.spare = &spare;
    EXPECT_TRUE(bag.inRoom);
    EXPECT_TRUE(bag.inRoom());
    EXPECT_EQ(bag.spare.get(), &spare);

    // Emptying an optional slot brings back its declared default, so the call answers false again
    // rather than throwing.
    bag.inRoom = {};
    EXPECT_FALSE(bag.inRoom());
}

// A copy's slots are its own: checking, clearing or filling one bag leaves the other as it was.
TEST(HookBagTest, CopiesCheckAndClearTheirOwnSlots)
{
    Outer filled;
    int count = 0;
    filled.open = [&count] { ++count; };
    filled.greet = [](const QString &name) { return name; };
    filled.counter = &count;
    filled.inner.twice = [](int value) { return 2 * value; };
    filled.inRoom = [] { return true; };

    Outer copy = filled;
    filled.clear();
    // Three required slots of Outer and one of Inner: clear reaches the nested bag too.
    EXPECT_EQ(filled.missingRequired().size(), 4);
    EXPECT_FALSE(filled.inRoom());
    EXPECT_TRUE(copy.missingRequired().isEmpty());
    EXPECT_TRUE(copy.inRoom());
    EXPECT_EQ(copy.inner.twice(4), 8);
    copy.open();
    // The copied function still refers to the same local count. It stands at 1 because only the
    // copy was called.
    EXPECT_EQ(count, 1);

    Outer assigned;
    assigned = copy;
    copy.clear();
    EXPECT_TRUE(assigned.missingRequired().isEmpty());
    EXPECT_EQ(copy.missingRequired().size(), 4);

    Outer moved = std::move(assigned);
    EXPECT_TRUE(moved.missingRequired().isEmpty());
    moved.inner.twice = nullptr;
    // The moved-to bag must look at its own inner slot: clearing that slot after the move has to
    // show up here.
    EXPECT_EQ(moved.missingRequired(), QStringList {"Inner.twice"});
    EXPECT_EQ(moved.plain, 3);
}

// A slot given another bag's slot takes its content and keeps its own name.
TEST(HookBagTest, AssigningASlotKeepsItsName)
{
    struct Other : HookBag
    {
        Other()
            : HookBag("Other")
        { }
        Required<void()> start {this, "start"};
    } other;
    Outer bag;
    other.start = [] {};
    bag.open = other.start;
    EXPECT_TRUE(bag.open);
    // The temporary's slot is empty, so this assignment empties open. The error below must still
    // say Outer.open, not Other.start.
    bag.open = Other().start;
    EXPECT_EQ(missingMessage([&bag] { bag.open(); }), QStringLiteral("未装配 Outer.open"));
    EXPECT_EQ(bag.open.fullName(), QStringLiteral("Outer.open"));
}
