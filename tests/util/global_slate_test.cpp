/*
 * Checks that GlobalSlate::reset() runs the callbacks of joined members, latest first, and that
 * GlobalSlate::Lazy destroys its object on a reset and builds a new one at the next get().
 * Callbacks and destructors write to one shared log, which is cleared before a reset whose entries
 * are read. Members and Lazy objects are function-local statics, so each joins once per process.
 */
#include "util/global_slate.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

QStringList &slateLog()
{
    static QStringList log;
    return log;
}

// Counts its makings, and logs its going.
struct SlateCounted
{
    static inline int made = 0;
    explicit SlateCounted(QString name = QStringLiteral("plain"))
        : name(std::move(name))
    {
        ++made;
    }
    ~SlateCounted() { slateLog().append(QStringLiteral("gone ") + name); }
    QString name;
    int value = 0;
};

class SlateHidden
{
public:
    int value = 7;

private:
    // Lazy runs the constructor itself, so this friendship is enough for it to build the class.
    friend class GlobalSlate::Lazy<SlateHidden>;
    SlateHidden() = default;
};

} // namespace

TEST(GlobalSlateTest, ResetsTheLatestJoinedFirst)
{
    static int first = 0;
    static int second = 0;
    static const GlobalSlate::Member firstJoined("slate test first", [] {
        slateLog().append(QStringLiteral("first"));
        first = 0;
    });
    static const GlobalSlate::Member secondJoined("slate test second", [] {
        slateLog().append(QStringLiteral("second"));
        second = 0;
    });
    first = 1;
    second = 2;
    slateLog().clear();

    GlobalSlate::reset();

    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    // indexOf gives -1 for an absent entry, so this proves that the callback ran before the
    // positions are compared.
    EXPECT_GE(slateLog().indexOf(QStringLiteral("first")), 0);
    EXPECT_LT(slateLog().indexOf(QStringLiteral("second")), slateLog().indexOf(QStringLiteral("first")));
    const QStringList names = GlobalSlate::names();
    EXPECT_LT(names.indexOf(QStringLiteral("slate test first")),
        names.indexOf(QStringLiteral("slate test second")));
}

TEST(GlobalSlateTest, LazyObjectIsMadeAgainInItsPlaceAfterAReset)
{
    static GlobalSlate::Lazy<SlateCounted> counted("slate test counted");
    SlateCounted &before = counted.get(QStringLiteral("first"));
    before.value = 5;
    // The counter is never set back, so the test compares with the count at this point instead of
    // a fixed number.
    const int made = SlateCounted::made;
    // Made already: the arguments are not used.
    EXPECT_EQ(&counted.get(QStringLiteral("other")), &before);
    EXPECT_EQ(SlateCounted::made, made);
    slateLog().clear();

    GlobalSlate::reset();

    EXPECT_TRUE(slateLog().contains(QStringLiteral("gone first")));
    SlateCounted &after = counted.get(QStringLiteral("second"));
    EXPECT_EQ(&after, &before); // a reference taken earlier stays good
    EXPECT_EQ(after.value, 0);
    EXPECT_EQ(after.name, QStringLiteral("second"));
    EXPECT_EQ(SlateCounted::made, made + 1);
}

TEST(GlobalSlateTest, LazyMakesAClassWithAPrivateConstructor)
{
    static GlobalSlate::Lazy<SlateHidden> slateHidden("slate test slateHidden");
    // The 9 goes with the old object; after the reset get() builds another, whose value starts at
    // 7.
    slateHidden.get().value = 9;
    GlobalSlate::reset();
    EXPECT_EQ(slateHidden.get().value, 7);
}

namespace {

// The shared main() resets the slate after every test: whichever of these two runs second finds the
// global as a fresh process has it, in any order.
int &leftover()
{
    static int value = 0;
    // Joins on the first call, before a caller can change value through the returned reference.
    static const GlobalSlate::Member joined("slate test leftover", [] { value = 0; });
    return value;
}

} // namespace

TEST(GlobalSlateTest, TestMainResetsAfterEachTestA)
{
    EXPECT_EQ(leftover(), 0);
    leftover() = 1;
}

TEST(GlobalSlateTest, TestMainResetsAfterEachTestB)
{
    EXPECT_EQ(leftover(), 0);
    leftover() = 2;
}
