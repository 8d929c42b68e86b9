/*
 * Checks how a Value prints, converts and compares. Each test builds its values through the static
 * factories and reads them back through debugText, the accessors or operator==, so the tests share
 * no state and can run in any order. The one helper type is an empty pending mark, whose instances
 * can be told apart only by their address.
 */
#include "testkit/case_name.h"
#include "util/hetu/value.h"

#include <gtest/gtest.h>

using hetu::Value;

namespace {

struct PendingMark : hetu::HostPending
{
};

TEST(ValueTest, DebugText)
{
    const auto pending = std::make_shared<PendingMark>();
    const struct
    {
        const char *name;
        Value value;
        const char *text;
    } cases[] = {
        {"null", Value(), "null"},
        {"false", Value::boolean(false), "false"},
        {"integer", Value::integer(-12), "-12"},
        {"integral real", Value::real(3), "3.0"},
        {"fraction", Value::real(0.1), "0.1"},
        {"text with quote and line end", Value::text(QStringLiteral("a\"b\n")), "\"a\\\"b\\n\""},
        {"list", Value::list({Value::integer(1), Value::text(QStringLiteral("章"))}), "[1, \"章\"]"},
        {"map", Value::map({{QStringLiteral("k"), Value::list({})}}), "{\"k\": []}"},
        {"pending", Value::pending(pending), "<pending>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.debugText(), QString::fromUtf8(c.text));
    }
}

TEST(ValueTest, AccessorsAnswerEmptyForOtherKinds)
{
    const Value text = Value::text(QStringLiteral("x"));
    EXPECT_EQ(text.kind(), Value::Kind::Str);
    EXPECT_EQ(text.toInt(), 0);
    EXPECT_FALSE(text.toBool());
    EXPECT_TRUE(text.toList().isEmpty());
    EXPECT_FALSE(text.hasKey(QStringLiteral("x")));
    EXPECT_EQ(text.toPending(), nullptr);
    EXPECT_EQ(Value::integer(5).toReal(), 5.0);
    // A fraction is cut off, not rounded: 2.9 gives 2. A real beyond the integer range, such as
    // 1e300, gives 0.
    EXPECT_EQ(Value::real(2.9).toInt(), 2);
    EXPECT_EQ(Value::real(1e300).toInt(), 0);
    // A null mark makes a null value, not a pending one with nothing behind it.
    EXPECT_TRUE(Value::pending(nullptr).isNull());
}

TEST(ValueTest, MapKeepsFirstPlaceAndLastValueOfAKey)
{
    const Value map = Value::map({{QStringLiteral("a"), Value::integer(1)},
        {QStringLiteral("b"), Value::integer(2)}, {QStringLiteral("a"), Value::integer(3)}});
    EXPECT_EQ(map.debugText(), QStringLiteral("{\"a\": 3, \"b\": 2}"));
    EXPECT_TRUE(map.hasKey(QStringLiteral("b")));
    EXPECT_TRUE(map.mapValue(QStringLiteral("missing")).isNull());
}

TEST(ValueTest, Equality)
{
    const auto pending = std::make_shared<PendingMark>();
    EXPECT_EQ(Value::integer(2), Value::real(2.0));
    EXPECT_FALSE(Value::integer(2) == Value::text(QStringLiteral("2")));
    EXPECT_FALSE(Value() == Value::boolean(false));
    EXPECT_EQ(Value::pending(pending), Value::pending(pending));
    // Pending values are equal only when they share one mark; a second mark of the same type is
    // another value.
    EXPECT_FALSE(Value::pending(pending) == Value::pending(std::make_shared<PendingMark>()));
    // Both maps hold one null. Since a missing key also reads as null, equality has to compare the
    // keys as well as the values looked up.
    EXPECT_FALSE(
        Value::map({{QStringLiteral("a"), Value()}}) == Value::map({{QStringLiteral("b"), Value()}}));
}

} // namespace
