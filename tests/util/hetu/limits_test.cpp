/*
 * Checks that scripts which are too deep, too long-running or too large end with a message instead
 * of exhausting the stack, time or memory. Some sources are refused by eval while they are read;
 * others are accepted and fail when invoke runs them. The tests cover separate limits on source
 * nesting, steps, call depth, nested evaluations, value depth and text, so each script is built to
 * meet the intended limit before another one. Most compare only the start of the message, as the
 * exact position is not the point.
 */
#include "script_test_support.h"
#include "testkit/case_name.h"
#include "util/hetu/interpreter.h"

#include <gtest/gtest.h>

using hetu::Interpreter;
using hetu::ScriptError;
using hetu::Value;
using hetu::testing::failureOf;

namespace {

// Takes Latin-1 text, so parts must be plain ASCII; Chinese text would come out wrong.
QString repeated(const char *part, int times)
{
    return QString::fromLatin1(part).repeated(times);
}

// Calls main, as the host continues a script, until it fails: the calls that ended, and the failure.
std::pair<int, QString> callMainUntilItFails(Interpreter &interpreter)
{
    int calls = 0;
    // The loop has no exit but the exception from invoke, so this ends only if the interpreter's
    // budget is spent across calls. The message is stored before the return below, which reads
    // calls after the lambda has finished changing it.
    const QString message = failureOf([&] {
        for (;;) {
            interpreter.invoke(QStringLiteral("main"), {});
            // Reached only when main has returned, so the failing call is not counted.
            ++calls;
        }
    });
    return {calls, message};
}

struct NestingCase
{
    const char *name;
    // A QString and not a literal, because the sources are put together at run time from up to
    // 100000 repeats.
    QString source;
    // Only the beginning of the expected message; a row may leave out the limit and the position
    // that follow.
    const char *message;
};

void PrintTo(const NestingCase &c, std::ostream *os)
{
    *os << c.name;
}

// Sources far deeper than any script needs: each is refused with a message, none overflows the stack.
class DeepSourceTest : public ::testing::TestWithParam<NestingCase>
{
};

TEST_P(DeepSourceTest, IsRefusedWhileReading)
{
    Interpreter interpreter;
    interpreter.init({}, {});
    // Only eval is called. The refusal must come while the source is read, before there is a tree
    // that later steps would walk by recursion.
    const QString message = failureOf([&] { interpreter.eval(GetParam().source); });
    EXPECT_TRUE(message.startsWith(QString::fromLatin1(GetParam().message))) << message.toStdString();
}

// Several sources are never closed, such as the one made of open parentheses alone. They must
// still report the nesting and not a missing token, which shows that reading stops at the limit
// and not at the end of the text. Operator and call chains use no brackets but still build a deep
// expression, which has its own limit of 1000 levels.
INSTANTIATE_TEST_SUITE_P(Limits, DeepSourceTest,
    ::testing::Values(
        NestingCase {"open parentheses", repeated("(", 100000), "nesting too deep (more than 200 levels)"},
        NestingCase {"nested lists", repeated("[", 100000) + repeated("]", 100000), "nesting too deep"},
        NestingCase {
            "nested maps", QStringLiteral("var m = ") + repeated("{'a': ", 100000), "nesting too deep"},
        NestingCase {
            "nested blocks", QStringLiteral("fun main ") + repeated("{", 100000), "nesting too deep"},
        NestingCase {"else if chain",
            QStringLiteral("fun main { var a = 1\n") + repeated("if (a == 0) a = 1 else ", 100000)
                + QStringLiteral("a = 2 }"),
            "nesting too deep"},
        NestingCase {"prefix operators",
            QStringLiteral("var a = ") + repeated("!", 100000) + QStringLiteral("true"), "nesting too deep"},
        NestingCase {"operator chain", QStringLiteral("var a = 1") + repeated(" + 1", 100000),
            "expression nested too deep (more than 1000 levels)"},
        NestingCase {
            "call chain", QStringLiteral("var a = f") + repeated("()", 100000), "expression nested too deep"},
        NestingCase {
            "nested types", QStringLiteral("fun f(a: ") + repeated("List<", 100000), "nesting too deep"},
        NestingCase {"assignment chain",
            QStringLiteral("var a\nvar b\n") + repeated("a = ", 100000) + QStringLiteral("b"),
            "nesting too deep"}),
    testkit::CaseName());

TEST(LimitsTest, NestingWithinTheLimitRuns)
{
    Interpreter interpreter;
    interpreter.init({}, {});
    // 150 parentheses stay below the 200 levels allowed for nesting.
    EXPECT_EQ(interpreter.eval(repeated("(", 150) + QStringLiteral("1") + repeated(")", 150)).debugText(),
        QStringLiteral("1"));
    // 900 additions stay below the 1000 levels allowed for an expression, and 1 plus 900 ones is
    // 901.
    EXPECT_EQ(
        interpreter.eval(QStringLiteral("1") + repeated(" + 1", 900)).debugText(), QStringLiteral("901"));
}

TEST(LimitsTest, LoopForEverIsStoppedByTheBudget)
{
    Interpreter interpreter({.maxSteps = 10'000, .maxDepth = 200});
    interpreter.init({}, {});
    // The loop body is empty, so going round the loop must itself cost steps.
    interpreter.eval(QStringLiteral("fun main {\n  while (true) { }\n}"));
    // Stopped somewhere in the loop on line 2.
    EXPECT_TRUE(failureOf([&] {
        interpreter.invoke(QStringLiteral("main"), {});
    }).startsWith(QStringLiteral("step budget exceeded (more than 10000 steps) (2:")));
}

TEST(LimitsTest, BudgetCountsOverTheInterpretersLife)
{
    // A chain of calls from the host cannot run for ever either.
    Interpreter interpreter({.maxSteps = 1'000, .maxDepth = 200});
    interpreter.init({}, {});
    // The returned map is plain data here: the helper ignores it and calls main again itself.
    interpreter.eval(QStringLiteral("fun main { return {'await': 1, 'funcName': 'main'} }"));
    const auto [calls, message] = callMainUntilItFails(interpreter);
    EXPECT_TRUE(message.startsWith(QStringLiteral("step budget exceeded"))) << message.toStdString();
    // The bounds leave the cost of a step open. More than 10 calls means that one call does not
    // use up the budget; fewer than 1000 means that a call costs more than one step on average.
    EXPECT_GT(calls, 10);
    EXPECT_LT(calls, 1'000);
}

TEST(LimitsTest, TopLevelLoopIsStoppedByTheBudget)
{
    Interpreter interpreter({.maxSteps = 5'000, .maxDepth = 200});
    interpreter.init({}, {});
    EXPECT_TRUE(failureOf([&] {
        // The loop runs inside eval, without any function, so the budget must hold there too. i
        // only grows, which keeps the condition true.
        interpreter.eval(QStringLiteral("var i = 0\nwhile (i >= 0) i += 1"));
    }).startsWith(QStringLiteral("step budget exceeded (more than 5000 steps) (2:")));
}

TEST(LimitsTest, EndlessRecursionIsStoppedByTheDepth)
{
    Interpreter interpreter;
    interpreter.init({}, {});
    // Column 22 of the expected message is the inner down, the call that would open one level too
    // many.
    interpreter.eval(QStringLiteral("fun down(n) { return down(n + 1) }\nfun main { return down(0) }"));
    EXPECT_EQ(failureOf([&] { interpreter.invoke(QStringLiteral("main"), {}); }),
        QStringLiteral("depth exceeded (more than 200 nested calls) (1:22)"));
}

TEST(LimitsTest, RecursionWithinTheDepthRuns)
{
    Interpreter interpreter;
    interpreter.init({}, {});
    // The block, the local and the addition add evaluations to each call. Over 200 calls the limit
    // of 2000 nested evaluations leaves about 10 for each, and an ordinary body like this one has
    // to fit.
    interpreter.eval(QStringLiteral(
        "fun down(n) {\n  if (n == 0) { return 0 }\n  { var x = ((((n)))) - 1; return 1 + down(x) }\n}"));
    // down(199) to down(0) makes exactly 200 nested calls, the most that is allowed, and adds 1 in
    // 199 of them.
    EXPECT_EQ(
        interpreter.invoke(QStringLiteral("down"), {Value::integer(199)}).debugText(), QStringLiteral("199"));
}

TEST(LimitsTest, DeepExpressionsInDeepRecursionAreStopped)
{
    // One call may nest 150 operators deep; 200 calls of it together are refused, not run off the
    // stack.
    Interpreter interpreter;
    interpreter.init({}, {});
    // 150 parentheses pass the reading limit of 200, so eval accepts the source and the failure is
    // left to invoke.
    interpreter.eval(QStringLiteral("fun down(n) { if (n == 0) { return 0 } return ") + repeated("0 + (", 150)
        + QStringLiteral("down(n - 1)") + repeated(")", 150) + QStringLiteral(" }"));
    // 199 gives 200 calls, which the call depth alone would allow. At one level for each addition,
    // 13 calls hold 1950 and the fourteenth passes 2000.
    const QString message
        = failureOf([&] { interpreter.invoke(QStringLiteral("down"), {Value::integer(199)}); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("depth exceeded (more than 2000 nested evaluations)")))
        << message.toStdString();
}

TEST(LimitsTest, ValuesCannotNestWithoutEnd)
{
    // Each value would otherwise be taken apart, printed and compared by recursion.
    const struct
    {
        const char *name;
        const char *source;
    } cases[] = {
        {"list literal around itself", "fun main { var a = []; while (true) { a = [a] } }"},
        {"map literal around itself", "fun main { var m = {}; while (true) { m = {'m': m} } }"},
        {"map written into itself", "fun main { var m = {'m': {}}; while (true) { m['m'] = m } }"},
    };
    // Each loop adds one level per round. The third makes no cycle: maps are values, so m['m'] = m
    // stores the map as it was and the result is one level deeper.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Interpreter interpreter;
        interpreter.init({}, {});
        interpreter.eval(QString::fromLatin1(c.source));
        const QString message = failureOf([&] { interpreter.invoke(QStringLiteral("main"), {}); });
        EXPECT_TRUE(message.startsWith(QStringLiteral("value nested too deep (more than 1000 levels) (1:")))
            << message.toStdString();
    }
}

TEST(LimitsTest, TextCannotGrowWithoutEnd)
{
    Interpreter interpreter;
    interpreter.init({}, {});
    // The text starts with 2 characters, so 23 doublings give 16777216, which is still allowed,
    // and the next one fails. Column 47 is the + sign.
    interpreter.eval(QStringLiteral("fun main { var s = '章节'; while (true) { s = s + s } }"));
    EXPECT_EQ(failureOf([&] { interpreter.invoke(QStringLiteral("main"), {}); }),
        QStringLiteral("text too long (more than 16777216 characters) (1:47)"));
}

TEST(LimitsTest, WorkIsChargedByWhatItMakes)
{
    // A text of 2^n units, made by doubling.
    const auto doubled = [](const char *name, int n) {
        // The first arg fills every %1 with the name and the second fills %2 with the count. The
        // snippet declares i, so a body can use it once and must not declare i again.
        return QStringLiteral("var %1 = 'x'\nvar i = 0\nwhile (i < %2) { %1 = %1 + %1; i += 1 }\n")
            .arg(QLatin1String(name))
            .arg(n);
    };
    // In the first row s grows by 1024 characters a round, and the sum of its versions passes the
    // text budget by about round 362, when s itself is still short. In the second, building s
    // makes 16777214 characters and each s + s another 16777216, so the fourth is too much. The
    // third makes under 13 million characters, so the step failure shows that long texts cost
    // steps as well.
    const struct
    {
        const char *name;
        Interpreter::Limits limits;
        QString body;
        const char *message;
    } cases[] = {
        {"map keys of ever longer texts", {},
            doubled("piece", 10)
                + QStringLiteral("var m = {}\nvar s = ''\nwhile (true) { s += piece; m[s] = 1 }"),
            "text budget exceeded (more than 67108864 characters made)"},
        {"an 8M text added to itself again and again", {},
            doubled("s", 23) + QStringLiteral("while (true) { var t = s + s }"),
            "text budget exceeded (more than 67108864 characters made)"},
        {"a few large texts spend the steps", {.maxSteps = 10'000},
            doubled("s", 20) + QStringLiteral("var t = s + s\nt = s + s\nt = s + s\nt = s + s\nt = s + s"),
            "step budget exceeded (more than 10000 steps)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Interpreter interpreter(c.limits);
        interpreter.init({}, {});
        interpreter.eval(QStringLiteral("fun main { ") + c.body + QStringLiteral(" }"));
        const QString message = failureOf([&] { interpreter.invoke(QStringLiteral("main"), {}); });
        EXPECT_TRUE(message.startsWith(QString::fromLatin1(c.message))) << message.toStdString();
    }
}

TEST(LimitsTest, HostCallsSpendTheBudget)
{
    // A script that hands the host a call to itself after every host call: each round is cheap to
    // evaluate, the host calls are not.
    Interpreter interpreter;
    int hostCalls = 0;
    interpreter.init({}, {{QStringLiteral("wait"), [&](const QList<Value> &) {
                               ++hostCalls;
                               return Value();
                           }}});
    // wait() runs once a round while the map is built, so hostCalls is at most one ahead of the
    // finished rounds.
    interpreter.eval(QStringLiteral("fun main { return {'await': wait(), 'funcName': 'main'} }"));
    const auto [rounds, message] = callMainUntilItFails(interpreter);
    EXPECT_TRUE(message.startsWith(QStringLiteral("step budget exceeded"))) << message.toStdString();
    EXPECT_GT(rounds, 1'000);
    // With a default budget of 1000000 steps, at most 10000 host calls means that each costs at
    // least 100 steps on average. The line above keeps the price from growing so high that 1000
    // rounds no longer fit.
    EXPECT_LE(hostCalls, 1'000'000 / 100);
}

} // namespace
