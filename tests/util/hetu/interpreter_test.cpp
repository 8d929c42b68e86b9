/*
 * Runs small scripts through Interpreter and compares the outcome as text: the debugText of a
 * returned value, or the message of the failure. The two parameterized suites share SourceCase and
 * runMain, which builds a new interpreter, calls init, evaluates the source and then invokes main.
 * The plain tests after them keep one interpreter over several calls, to check what stays between
 * eval and invoke, how host functions receive arguments, and that a failure or a second
 * interpreter does not disturb later work. Comparisons are exact, so a reworded message or a
 * changed number format fails here.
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

// One row of either table. The rows are filled by position, so the order of the fields matters:
// name, source, expected.
struct SourceCase
{
    // Identifies the row in test output, through PrintTo as well as through the name generator
    // given to the suite. GoogleTest needs the generated names to be unique within a suite.
    const char *name;
    // Script text as UTF-8, because some rows hold Chinese text or an emoji. It must be decoded
    // with fromUtf8, as a Latin-1 conversion would split those characters.
    const char *source;
    const char *expected; // debugText of the value, or the message of the error
};

// GoogleTest finds this overload by the type of its argument, so it has to stay in the same
// namespace as SourceCase. Without it a parameter would be printed as raw bytes.
void PrintTo(const SourceCase &c, std::ostream *os)
{
    *os << c.name;
}

// Gives the debugText of what main returns. Nothing is caught here, so a failure passes to the
// caller whether eval raised it while reading the source or invoke raised it while running main.
QString runMain(const QString &source, Interpreter::Limits limits = {})
{
    // A new interpreter for each call keeps globals and functions of one row out of the next, so
    // every row can declare its own main.
    Interpreter interpreter(limits);
    // The second argument lists the host functions. With none given, a script can reach only the
    // language itself and what it declares.
    interpreter.init({}, {});
    // Evaluating the source declares main but does not call it, so the invoke below is what runs
    // its body.
    interpreter.eval(source);
    return interpreter.invoke(QStringLiteral("main"), {}).debugText();
}

// Each source declares `main`; the case holds what it returns.
class ScriptValueTest : public ::testing::TestWithParam<SourceCase>
{
};

TEST_P(ScriptValueTest, MainReturns)
{
    // Comparing debugText instead of a Value also pins the type: 6 / 2 must print as 3.0, which an
    // integer 3 would not, and {} must stay a map.
    EXPECT_EQ(runMain(QString::fromUtf8(GetParam().source)), QString::fromUtf8(GetParam().expected));
}

// Some results need their sums: 1 + 2 * 3 - 4 % 3 is 1 + 6 - 1, so 6, and the compound assignments
// go 10, 7, 14, 3.5. The break and continue row adds 1, 3, 5 and 7 to 16 and leaves the loop at i
// = 8. fact(20) is the largest factorial that fits a signed 64-bit integer. Expected strings are
// in debugText form: double quotes outside, inner double quotes and backslashes escaped, single
// quotes plain. A real keeps its decimal point, so 1e3 gives 1000.0.
INSTANTIATE_TEST_SUITE_P(Interpreter, ScriptValueTest,
    ::testing::Values(SourceCase {"integer", "fun main { return 42 }", "42"},
        SourceCase {"negative integer", "fun main { return -7 }", "-7"},
        SourceCase {"real", "fun main { return 2.5 }", "2.5"},
        SourceCase {"real with exponent", "fun main { return 1e3 }", "1000.0"},
        SourceCase {"hexadecimal", "fun main { return 0xff }", "255"},
        SourceCase {"true", "fun main { return true }", "true"},
        SourceCase {"null", "fun main { return null }", "null"},
        SourceCase {"no return answers null", "fun main { var a = 1 }", "null"},
        SourceCase {"bare return answers null", "fun main { return; }", "null"},
        SourceCase {"double quoted string", "fun main { return \"a'b\" }", "\"a'b\""},
        SourceCase {"single quoted string", "fun main { return 'a\"b' }", "\"a\\\"b\""},
        SourceCase {"escapes", R"(fun main { return 'x\ny\t\\\'\"' })", R"("x\ny\t\\'\"")"},
        SourceCase {"unicode escape", R"(fun main { return '\u7AE0\u8282' })", "\"章节\""},
        SourceCase {"surrogate pair escapes", R"(fun main { return '\uD83D\uDE00' == '😀' })", "true"},
        SourceCase {"dollar stays text", "fun main { return '${a}' }", "\"${a}\""},
        SourceCase {
            "chinese text and full-width space", "fun main { return '　　第一章' }", "\"　　第一章\""},
        SourceCase {
            "list literal", "fun main { return [1, 'a', [true, null],] }", "[1, \"a\", [true, null]]"},
        SourceCase {
            "map literal keeps order", "fun main { return {'b': 1, \"a\": [2]} }", "{\"b\": 1, \"a\": [2]}"},
        SourceCase {"map with bare keys", "fun main { return {await: 1, funcName: 'next'} }",
            "{\"await\": 1, \"funcName\": \"next\"}"},
        SourceCase {"empty map is a map", "fun main { return {} }", "{}"},
        SourceCase {"precedence", "fun main { return 1 + 2 * 3 - 4 % 3 }", "6"},
        SourceCase {"parentheses", "fun main { return (1 + 2) * 3 }", "9"},
        SourceCase {"division answers a real", "fun main { return 7 / 2 }", "3.5"},
        SourceCase {"exact division is still real", "fun main { return 6 / 2 }", "3.0"},
        SourceCase {"modulo of a negative is positive", "fun main { return -7 % 3 }", "2"},
        SourceCase {"mixed arithmetic is real", "fun main { return 1 + 0.5 }", "1.5"},
        SourceCase {"string concatenation", "fun main { return '章' + \"节\" }", "\"章节\""},
        SourceCase {"integer equals real", "fun main { return 1 == 1.0 }", "true"},
        SourceCase {"lists compare by value", "fun main { return [1, {'a': 2}] == [1, {'a': 2}] }", "true"},
        SourceCase {"maps compare regardless of order",
            "fun main { return {'a': 1, 'b': 2} == {'b': 2, 'a': 1} }", "true"},
        SourceCase {"not equal", "fun main { return 'a' != 'b' }", "true"},
        SourceCase {"comparisons", "fun main { return [1 < 2, 2 <= 2, 3 > 4, 1.5 >= 2] }",
            "[true, true, false, false]"},
        SourceCase {"logic", "fun main { return !false && (false || true) }", "true"},
        SourceCase {"and stops at false", "fun main { return false && undefinedThing() }", "false"},
        SourceCase {"or stops at true", "fun main { return true || undefinedThing() }", "true"},
        SourceCase {"if else", "fun main { var a = 5\n if (a > 3) { return 'big' } else { return 'small' } }",
            "\"big\""},
        SourceCase {"else if chain",
            "fun main { var a = 2\n if (a == 1) return 1 else if (a == 2) return 2 else return 3 }", "2"},
        SourceCase {"while loop",
            "fun main {\n var i = 0\n var sum = 0\n while (i < 5) {\n i += 1\n sum = sum + i\n }\n return "
            "sum\n}",
            "15"},
        SourceCase {"break and continue",
            "fun main { var i = 0; var sum = 0; while (true) { i += 1; if (i > 7) break; if (i % 2 == 0) "
            "continue; "
            "sum += i } return sum }",
            "16"},
        SourceCase {
            "compound assignment", "fun main { var a = 10; a -= 3; a *= 2; a /= 4; return a }", "3.5"},
        SourceCase {
            "assignment is an expression", "fun main { var a; var b; a = b = 3; return [a, b] }", "[3, 3]"},
        SourceCase {"list index", "fun main { final l = ['a', 'b']; return l[1] }", "\"b\""},
        SourceCase {"map index", "fun main { final m = {'k': 'v'}; return m['k'] }", "\"v\""},
        SourceCase {"absent map key is null", "fun main { return {'k': 1}['x'] }", "null"},
        SourceCase {"nested index assignment",
            "fun main { var m = {'l': [1, 2]}; m['l'][1] = 5; m['n'] = 0; return m }",
            "{\"l\": [1, 5], \"n\": 0}"},
        SourceCase {
            "lists are values", "fun main { var a = [1]; var b = a; b[0] = 2; return [a, b] }", "[[1], [2]]"},
        SourceCase {"maps are values, nested ones too",
            "fun main { var a = {'l': [1]}; var b = a; b['l'][0] = 2; b['n'] = 3; return [a, b] }",
            "[{\"l\": [1]}, {\"l\": [2], \"n\": 3}]"},
        SourceCase {"final list item may change", "fun main { final a = [1]; a[0] = 2; return a }", "[2]"},
        SourceCase {"functions by name with arguments",
            "fun add(a, b) { return a + b }\nfun main { return add(2, add(3, 4)) }", "9"},
        SourceCase {
            "function declared later", "fun main { return later() }\nfun later { return 'ok' }", "\"ok\""},
        SourceCase {"optional parameter is null", "fun f(a, [b]) { return [a, b] }\nfun main { return f(1) }",
            "[1, null]"},
        SourceCase {"recursion",
            "fun fact(n: num) { if (n <= 1) return 1; return n * fact(n - 1) }\nfun main { return fact(20) }",
            "2432902008176640000"},
        SourceCase {"globals are shared",
            "var count = 0\nfun bump { count += 1 }\nfun main { bump(); bump(); return count }", "2"},
        SourceCase {"a block scope ends", "fun main { var a = 1; { var a = 2 } return a }", "1"},
        SourceCase {"function as a value",
            "fun twice(x) { return x * 2 }\nfun main { var f = twice; return f(4) }", "8"},
        SourceCase {"comments", "// line\nfun main { /* block\n comment */ return 1 // tail\n}", "1"},
        SourceCase {"semicolons at line ends are optional",
            "fun main {\n  var a = 1\n  var b = a\n    + 1\n  return b\n}", "2"},
        SourceCase {"typed locals and return type",
            "fun main -> num { var a: num = 3; final b: str? = null; return a }", "3"}),
    testkit::CaseName());

// A fixture of its own, because GoogleTest ties a table to a fixture: rows given to
// ScriptValueTest would run the value comparison instead of the failure check.
class ScriptErrorTest : public ::testing::TestWithParam<SourceCase>
{
};

TEST_P(ScriptErrorTest, RunFails)
{
    // The lambda needs no capture because GetParam is a static member. Since runMain covers both
    // steps, a row does not tell whether the source was refused on reading or failed on running.
    EXPECT_EQ(failureOf([] { runMain(QString::fromUtf8(GetParam().source)); }),
        QString::fromUtf8(GetParam().expected));
}

// A position is (line:column), counted from 1, and points at the part to blame: the opening quote
// of an unterminated string, the operator in 'a' + 1, the opening bracket of a bad index, the name
// of a missing member. The source "fun main { return 1" has 19 characters, so its missing brace is
// reported at column 20, just past the end. Changing the spacing of a source moves the expected
// column. The last row has no position, because there the name main comes from invoke and not from
// script text.
INSTANTIATE_TEST_SUITE_P(Interpreter, ScriptErrorTest,
    ::testing::Values(
        SourceCase {"unterminated string", "fun main {\n  return 'abc\n}", "unterminated string (2:10)"},
        SourceCase {
            "unterminated string at the end", "fun main { return \"abc", "unterminated string (1:19)"},
        SourceCase {"unterminated comment", "fun main { } /* open", "unterminated comment (1:14)"},
        SourceCase {"unknown escape", R"(fun main { return 'a\q' })", "unknown escape \\q (1:21)"},
        SourceCase {"short unicode escape", R"(fun main { return '\u12' })",
            "\\u needs four hexadecimal digits (1:20)"},
        SourceCase {
            "integer out of range", "fun main { return 99999999999999999999 }", "number out of range (1:19)"},
        SourceCase {"unknown character", "fun main { return 1 # 2 }", "unexpected character '#' (1:21)"},
        SourceCase {"missing closing brace", "fun main { return 1",
            "unexpected token end of script, expected '}' (1:20)"},
        SourceCase {"two statements on one line", "fun main { var a = 1 var b = 2 }",
            "unexpected token 'var', expected ';' (1:22)"},
        SourceCase {"missing operand", "fun main { return 1 + }",
            "unexpected token '}', expected an expression (1:23)"},
        SourceCase {"assignment to a call", "fun main { main() = 1 }",
            "the left side of '=' cannot be assigned (1:19)"},
        SourceCase {"break outside a loop", "fun main { break }", "break outside a loop (1:12)"},
        SourceCase {"final without value", "fun main { final a }",
            "unexpected token '}', expected '=' (a final variable needs a value) (1:20)"},
        SourceCase {"unclosed optional group", "fun f([a) { }\nfun main { }",
            "unexpected token ')', expected ']' (1:9)"},
        SourceCase {
            "repeated parameter", "fun f(a, a) { }\nfun main { }", "parameter a is declared twice (1:10)"},
        SourceCase {
            "repeated map key", "fun main { return {'a': 1, 'a': 2} }", "key \"a\" appears twice (1:28)"},
        SourceCase {"unknown identifier", "fun main {\n  return missing\n}", "undefined: missing (2:10)"},
        SourceCase {"unknown function", "fun main { nothing(1) }", "undefined: nothing (1:12)"},
        SourceCase {"assignment to an unknown variable", "fun main { ghost = 1 }", "undefined: ghost (1:12)"},
        SourceCase {"unknown class", "fun main { _Nowhere.run() }", "undefined: _Nowhere (1:12)"},
        SourceCase {"too many arguments", "fun f(a) { }\nfun main { f(1, 2) }",
            "wrong arity: f takes at most 1 argument(s), got 2 (2:12)"},
        SourceCase {"missing argument", "fun f(a, b) { }\nfun main { f(1) }",
            "wrong arity: f is missing argument b (2:12)"},
        SourceCase {"argument of the wrong type", "fun f(a: str) { }\nfun main { f(1) }",
            "argument a of f must be str, not int (2:12)"},
        SourceCase {"null for a required typed parameter", "fun f(a: num) { }\nfun main { f(null) }",
            "argument a of f must be num, not null (2:12)"},
        SourceCase {"redefined local", "fun main { var a = 1; var a = 2 }", "a is already defined (1:23)"},
        SourceCase {"assignment to a final", "fun main { final a = 1; a = 2 }",
            "final variable a cannot be assigned (1:27)"},
        SourceCase {
            "assignment to a function", "fun main { main = 1 }", "function main cannot be assigned (1:12)"},
        SourceCase {"local of another function", "fun f { var hidden = 1 }\nfun main { f(); return hidden }",
            "undefined: hidden (2:24)"},
        SourceCase {"string plus number", "fun main { return 'a' + 1 }",
            "operator + cannot combine str and int (1:23)"},
        SourceCase {"integer modulo by zero", "fun main { return 1 % 0 }", "integer division by zero (1:21)"},
        SourceCase {
            "integer overflow", "fun main { return 9223372036854775807 + 1 }", "integer overflow (1:39)"},
        SourceCase {
            "comparison of strings", "fun main { return 'a' < 'b' }", "cannot compare str with str (1:23)"},
        SourceCase {
            "condition not bool", "fun main { if (1) { } }", "a condition must be bool, not int (1:16)"},
        SourceCase {"not on a number", "fun main { return !1 }", "operator ! needs bool, not int (1:19)"},
        SourceCase {
            "index out of range", "fun main { return [1, 2][2] }", "index 2 out of range (length 2) (1:25)"},
        SourceCase {"list index not int", "fun main { return [1][0.5] }",
            "a list index must be int, not float (1:22)"},
        SourceCase {
            "indexing a number", "fun main { return 3[0] }", "a value of type int cannot be indexed (1:20)"},
        SourceCase {"member of a value", "fun main { var s = 'abc'; return s.length }",
            "a value of type str has no member length (1:36)"},
        SourceCase {
            "calling a number", "fun main { var a = 1; a() }", "a value of type int cannot be called (1:23)"},
        SourceCase {"no main", "fun other { }", "undefined: main"}),
    testkit::CaseName());

TEST(InterpreterTest, EvalAnswersTheLastTopLevelExpression)
{
    Interpreter interpreter;
    interpreter.init({}, {});
    // The declaration gives no answer of its own; the expression after it does, so 2 * 3 yields 6.
    EXPECT_EQ(interpreter.eval(QStringLiteral("var a = 2\na * 3\n")).debugText(), QStringLiteral("6"));
    // A source with declarations only has no expression to answer with, and eval gives null
    // instead of the 6 from the call before.
    EXPECT_EQ(interpreter.eval(QStringLiteral("fun f { }")).debugText(), QStringLiteral("null"));
    // Globals and functions of an earlier eval stay for the next one.
    EXPECT_EQ(interpreter.eval(QStringLiteral("a + 1")).debugText(), QStringLiteral("3"));
}

TEST(InterpreterTest, InvokePassesPositionalArguments)
{
    Interpreter interpreter;
    interpreter.init({}, {});
    // The function packs its parameters into a list, so the returned text shows both their values
    // and their order.
    interpreter.eval(QStringLiteral("fun next(a, b) { return {'got': [a, b]} }"));
    // Arguments are matched by position: the text becomes a and the list becomes b. The list
    // arrives as one argument and is not spread over the parameters.
    const Value answer = interpreter.invoke(
        QStringLiteral("next"), {Value::text(QStringLiteral("第一章")), Value::list({Value::integer(1)})});
    EXPECT_EQ(answer.debugText(), QStringLiteral("{\"got\": [\"第一章\", [1]]}"));
    // A call from the host has no call site in the script, so the arity error points at the
    // declaration of next, at 1:1. The same error in a script call points at the call.
    EXPECT_EQ(failureOf([&] { interpreter.invoke(QStringLiteral("next"), {}); }),
        QStringLiteral("wrong arity: next is missing argument a (1:1)"));
}

TEST(InterpreterTest, ExternalFunctionTakesAnyArguments)
{
    // Declared before the interpreter so that it is destroyed after it, since the callback keeps a
    // reference to this list.
    QList<QList<Value>> calls;
    Interpreter interpreter;
    // A host function is registered as a name with a callable, without a parameter list. There is
    // nothing to check the number of arguments against, so the callable has to cope with whatever
    // list it gets.
    interpreter.init({}, {{QStringLiteral("toast"), [&calls](const QList<Value> &args) {
                               calls.append(args);
                               return Value::boolean(true);
                           }}});
    // Calls toast with no arguments and then with two of different types; a script function would
    // refuse at least one of these calls. Only the second result is returned, so it shows that the
    // host's value reaches the script.
    interpreter.eval(QStringLiteral("fun main { toast(); return toast('保存成功', 2) }"));
    EXPECT_EQ(interpreter.invoke(QStringLiteral("main"), {}).debugText(), QStringLiteral("true"));
    // An assertion and not an expectation: the calls.at() lines below need two entries, and the
    // test must stop here if they are absent.
    ASSERT_EQ(calls.size(), 2);
    EXPECT_TRUE(calls.at(0).isEmpty());
    // Wrapping the recorded arguments in a list value gives them a debugText, so order, types and
    // the Chinese text are checked in one comparison.
    EXPECT_EQ(Value::list(calls.at(1)).debugText(), QStringLiteral("[\"保存成功\", 2]"));
}

// Both interpreters are alive at the same time, so state held outside the instances would show up
// as a name leaking from first to second.
TEST(InterpreterTest, InterpretersShareNothing)
{
    Interpreter first;
    Interpreter second;
    first.init({}, {});
    second.init({}, {});
    first.eval(QStringLiteral("var shared = 1\nfun main { return shared }"));
    // Functions and globals are looked up separately here, because either kind could leak alone.
    // This message has no position, as the name comes from the host; the one below does, as it is
    // read from a source.
    EXPECT_EQ(
        failureOf([&] { second.invoke(QStringLiteral("main"), {}); }), QStringLiteral("undefined: main"));
    EXPECT_EQ(
        failureOf([&] { second.eval(QStringLiteral("shared")); }), QStringLiteral("undefined: shared (1:1)"));
}

TEST(InterpreterTest, FailureLeavesTheInterpreterUsable)
{
    Interpreter interpreter;
    interpreter.init({}, {});
    // deep(5) calls itself down to deep(0), so six calls, each with its own local, are open when
    // the unknown name is reached. The failure has to unwind them all, not just the innermost one.
    interpreter.eval(
        QStringLiteral("fun deep(n) { var local = n; if (n == 0) { return missing } return deep(n - 1) }\n"
                       "fun main(x) { var a = x; return a }"));
    // Column 51 is where the name missing stands in the first line, so the error keeps its origin
    // through the calls it unwinds.
    EXPECT_EQ(failureOf([&] { interpreter.invoke(QStringLiteral("deep"), {Value::integer(5)}); }),
        QStringLiteral("undefined: missing (1:51)"));
    // The failed call left no locals behind.
    EXPECT_EQ(
        interpreter.invoke(QStringLiteral("main"), {Value::integer(7)}).debugText(), QStringLiteral("7"));
}

} // namespace
