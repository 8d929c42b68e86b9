/*
 * Checks how the interpreter ties a script's external class declarations to host objects. bind()
 * adds a RecordingClass to classes and its declaration to prelude; run() then hands the classes to
 * the interpreter, evaluates prelude and script, and invokes main. A call is checked against the
 * declared parameters, omitted optional ones are filled with null, and the bound function writes
 * the call to the fixture's log, where the tests read what reached the host. Binding has to come
 * before run(), which reads classes and prelude at that moment.
 */
#include "script_test_support.h"
#include "testkit/case_name.h"
#include "util/hetu/interpreter.h"

#include <QStringList>

#include <gtest/gtest.h>

using hetu::ExternalClass;
using hetu::HostFunction;
using hetu::Interpreter;
using hetu::ScriptError;
using hetu::Value;

namespace {

// The host side of a script: records every call of a bound member as "<id>.<member>(<arguments>)"
// and answers what the test set for it (null otherwise). Members not in `bound` are unknown to it.
class RecordingClass : public ExternalClass
{
public:
    // The log is borrowed, not owned, and has to outlive this object and the functions it hands
    // out.
    RecordingClass(QString id, QStringList bound, QStringList *log)
        : _id(std::move(id))
        , _bound(std::move(bound))
        , _log(log)
    { }

    QString id() const override { return _id; }

    HostFunction member(const QString &fullName) const override
    {
        // Takes all that follows the first dot, so _Editor.getTitle gives getTitle.
        const QString name = fullName.section(QLatin1Char('.'), 1);
        // The dot is part of the compared prefix, so a longer class name that merely begins with
        // this id does not match. The error is thrown when the member is looked up, before any
        // call.
        if (!fullName.startsWith(_id + QLatin1Char('.')) || !_bound.contains(name))
            throw ScriptError(hetu::undefined(fullName));
        // The function captures this, so the object must stay alive while a script can call it;
        // the fixture's classes list holds it.
        return [this, fullName](const QList<Value> &args) {
            QStringList parts;
            for (const Value &arg : args)
                parts << arg.debugText();
            _log->append(fullName + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')'));
            // Read at call time, so a test may set answers after binding. A name without an entry
            // gives a default-constructed Value.
            return answers.value(fullName);
        };
    }

    // Keyed by the full name, such as _Editor.getTitle, not by the bare member name.
    QHash<QString, Value> answers;

private:
    QString _id;
    QStringList _bound;
    QStringList *_log;
};

// A host result still to come, which a script can hold and return without looking inside. The test
// recognises it by pointer, not by its text.
struct PendingCopy : hetu::HostPending
{
    explicit PendingCopy(QString text)
        : text(std::move(text))
    { }
    QString text;
};

// A class declaration as the host writes it: each member line "  static fun <signature>;", a line
// "}" and four trailing spaces.
QString declaration(const QString &id, const QStringList &members)
{
    QString text = QStringLiteral("external class ") + id + QStringLiteral(" {\n");
    for (const QString &member : members) {
        // The words blank, empty and four are markers for lines of two, no and four spaces; they
        // check that such lines between members are accepted. Every other entry is a signature.
        if (member == u"blank")
            text += QStringLiteral("  \n");
        else if (member == u"empty")
            text += QStringLiteral("\n");
        else if (member == u"four")
            text += QStringLiteral("    \n");
        else
            text += QStringLiteral("  static fun ") + member + QStringLiteral(";\n");
    }
    // The closing spaces have no line break after them, so bind() adds one before the next
    // declaration or the script.
    return text + QStringLiteral("}\n    ");
}

// Square brackets enclose optional parameters and a question mark allows null. getContent and
// setContent appear twice on purpose, the later time with optional parameters, and
// LaterDeclarationIsInForce relies on that order.
const QStringList editorMembers = {QStringLiteral("help()"), QStringLiteral("getContent()"),
    QStringLiteral("setContent(content: str)"), QStringLiteral("undo()"), QStringLiteral("redo()"),
    QStringLiteral("getTitleLength()"), QStringLiteral("getContentLength()"), QStringLiteral("getTitle()"),
    QStringLiteral("getContent([start: num, end: num])"), QStringLiteral("setTitle(title: str)"),
    QStringLiteral("setContent(content: str, [cursorOffset: num?])"), QStringLiteral("getSelection()"),
    QStringLiteral("setSelection(start: num, end: num)"),
    QStringLiteral("deleteContent(start: num, end: num)"),
    QStringLiteral("insertContent(content: str, [start: num?, end: num?])"), QStringLiteral("scrollToTop()"),
    QStringLiteral("scrollToBottom()"), QStringLiteral("getWords()")};

const QStringList composingMembers
    = {QStringLiteral("help()"), QStringLiteral("blank"), QStringLiteral("isIndent()"),
        QStringLiteral("empty"), QStringLiteral("isSingleSpace()"), QStringLiteral("empty"),
        QStringLiteral("getKeepLine()"), QStringLiteral("blank"), QStringLiteral("format([content: str?])")};

const QStringList clipboardMembers
    = {QStringLiteral("help()"), QStringLiteral("blank"), QStringLiteral("setText(text: str)")};

const QStringList outlineMembers
    = {QStringLiteral("help()"), QStringLiteral("blank"), QStringLiteral("switchOutline(outlineId: num)"),
        QStringLiteral("blank"), QStringLiteral("showOutlineInfo()"), QStringLiteral("blank"),
        QStringLiteral("exportOutline()"), QStringLiteral("blank"), QStringLiteral("deleteOutline()")};

const QStringList chapterMembers
    = {QStringLiteral("help()"), QStringLiteral("blank"), QStringLiteral("switchChapter(chapterId: num)"),
        QStringLiteral("blank"), QStringLiteral("showChapterInfo()"), QStringLiteral("blank"),
        QStringLiteral("deleteChapter()"), QStringLiteral("blank"), QStringLiteral("previewChapter()")};

const QStringList panelMembers = {QStringLiteral("help()"), QStringLiteral("blank"),
    QStringLiteral("showPanel()"), QStringLiteral("four"), QStringLiteral("updatePanel()"),
    QStringLiteral("empty"), QStringLiteral("hidePanel()")};

const QStringList toastMembers = {QStringLiteral("help()"), QStringLiteral("blank"),
    QStringLiteral("showInfo(msg: str)"), QStringLiteral("blank"), QStringLiteral("showFailure(msg: str)")};

QStringList names(const QStringList &members)
{
    QStringList out;
    for (const QString &member : members) {
        // Keeps what stands before the first parenthesis, so setText(text: str) gives setText. The
        // spacing markers have no parenthesis and drop out. Overloads leave duplicates, which do
        // no harm because the list is only searched with contains.
        if (member.contains(QLatin1Char('(')))
            out << member.section(QLatin1Char('('), 0, 0);
    }
    return out;
}

// Googletest builds a new fixture for each test, so the log, classes and prelude start out empty.
class ExternalClassTest : public ::testing::Test
{
protected:
    // Declares every member and binds those of `bound` (all when empty).
    std::shared_ptr<RecordingClass> bind(
        const QString &id, const QStringList &members, QStringList bound = {})
    {
        auto binding
            = std::make_shared<RecordingClass>(id, bound.isEmpty() ? names(members) : std::move(bound), &log);
        classes.append(binding);
        // Declarations pile up in the order of the bind() calls, and that order counts when a
        // class or member is declared again.
        prelude += declaration(id, members) + QLatin1Char('\n');
        // Returned so that the test can still set answers on the object that classes now shares.
        return binding;
    }

    // Runs the script directly after the declarations of the bound classes, as the host does, then
    // calls main. Apart, the script is read on its own, so that messages count its own lines.
    Value run(const QString &source, bool apart = false)
    {
        // Besides the classes, the interpreter gets one free host function, toast, which answers
        // true whatever it is given.
        interpreter.init(
            classes, {{QStringLiteral("toast"), [](const QList<Value> &) { return Value::boolean(true); }}});
        // What the first eval declares stays in force for the second. Joined into one text, the
        // script's line numbers would be shifted by the length of the prelude.
        if (apart) {
            interpreter.eval(prelude);
            interpreter.eval(source);
        } else {
            interpreter.eval(prelude + source);
        }
        return interpreter.invoke(QStringLiteral("main"), {});
    }

    // Runs the script apart from the prelude and returns the error's message, or a marker text if
    // it succeeds. Only ScriptError is caught; another exception escapes and fails the test. The
    // script's own result is dropped.
    QString failure(const QString &source)
    {
        try {
            run(source, true);
        } catch (const ScriptError &e) {
            return e.message();
        }
        return QStringLiteral("<no error>");
    }

    // Declared before classes, so it is destroyed after the fixture's references to the objects
    // that point to it.
    QStringList log;
    QList<std::shared_ptr<ExternalClass>> classes;
    QString prelude;
    Interpreter interpreter;
};

// One script and the single log entry it must produce.
struct SampleCase
{
    const char *name;
    const char *script;
    const char *call;
};

// Googletest finds this overload through the argument's type and uses it to print the parameter;
// otherwise it would show the raw bytes of the struct.
void PrintTo(const SampleCase &c, std::ostream *os)
{
    *os << c.name;
}

class BuiltInSampleTest
    : public ExternalClassTest
    , public ::testing::WithParamInterface<SampleCase>
{
};

// The scripts the native features carry, run against every class the host declares.
TEST_P(BuiltInSampleTest, CallsItsMemberOnce)
{
    bind(QStringLiteral("_Editor"), editorMembers);
    bind(QStringLiteral("_Composing"), composingMembers);
    // main has no return statement, so its result has to be null.
    EXPECT_TRUE(run(QString::fromUtf8(GetParam().script)).isNull());
    // Comparing the whole list also rules out extra calls. For the format case the omitted
    // optional argument is expected as an explicit null.
    EXPECT_EQ(log, QStringList {QString::fromUtf8(GetParam().call)});
}

INSTANTIATE_TEST_SUITE_P(ExternalClass, BuiltInSampleTest,
    ::testing::Values(
        SampleCase {"format", "fun main {\n  _Composing.format();\n}\n", "_Composing.format(null)"},
        SampleCase {"scroll to top", "fun main {\n  _Editor.scrollToTop();\n}\n", "_Editor.scrollToTop()"},
        SampleCase {
            "scroll to bottom", "fun main {\n  _Editor.scrollToBottom();\n}\n", "_Editor.scrollToBottom()"}),
    testkit::CaseName());

// The seven classes the host declares, all in one prelude as the host writes it, each with a call
// of its last member.
TEST_F(ExternalClassTest, EveryHostDeclarationIsRead)
{
    bind(QStringLiteral("_Editor"), editorMembers);
    bind(QStringLiteral("_Composing"), composingMembers);
    bind(QStringLiteral("_Clipboard"), clipboardMembers);
    bind(QStringLiteral("_Toast"), toastMembers);
    bind(QStringLiteral("_Chapter"), chapterMembers);
    bind(QStringLiteral("_Outline"), outlineMembers);
    bind(QStringLiteral("_Panel"), panelMembers);
    // Statements are ended here by semicolons in some places and by a line break alone in others;
    // both have to be read.
    run(QStringLiteral("fun main {\n"
                       "  _Editor.getWords(); _Composing.format('x'); _Clipboard.setText('t')\n"
                       "  _Toast.showFailure('m'); _Chapter.previewChapter(); _Outline.deleteOutline()\n"
                       "  _Panel.hidePanel(); _Editor.help()\n"
                       "}"));
    EXPECT_EQ(log,
        (QStringList {QStringLiteral("_Editor.getWords()"), QStringLiteral("_Composing.format(\"x\")"),
            QStringLiteral("_Clipboard.setText(\"t\")"), QStringLiteral("_Toast.showFailure(\"m\")"),
            QStringLiteral("_Chapter.previewChapter()"), QStringLiteral("_Outline.deleteOutline()"),
            QStringLiteral("_Panel.hidePanel()"), QStringLiteral("_Editor.help()")}));
}

TEST_F(ExternalClassTest, LaterDeclarationIsInForce)
{
    // getContent and setContent are declared twice; the second declaration decides the parameters.
    auto editor = bind(QStringLiteral("_Editor"), editorMembers);
    editor->answers.insert(QStringLiteral("_Editor.getContent"), Value::text(QStringLiteral("正文")));
    // Under the first declarations setContent('a', 3) and getContent(2) would each have one
    // argument too many. Under the second they pass, and each parameter left out reaches the host
    // as null.
    EXPECT_EQ(run(QStringLiteral("fun main {\n"
                                 "  _Editor.setContent('a', 3)\n"
                                 "  _Editor.setContent('b')\n"
                                 "  _Editor.getContent(2)\n"
                                 "  return _Editor.getContent(1, 4)\n"
                                 "}"))
                  .debugText(),
        QStringLiteral("\"正文\""));
    EXPECT_EQ(log,
        (QStringList {QStringLiteral("_Editor.setContent(\"a\", 3)"),
            QStringLiteral("_Editor.setContent(\"b\", null)"), QStringLiteral("_Editor.getContent(2, null)"),
            QStringLiteral("_Editor.getContent(1, 4)")}));
}

TEST_F(ExternalClassTest, EarlierDeclarationNoLongerApplies)
{
    bind(QStringLiteral("_Clipboard"), clipboardMembers);
    // Appended by hand because the binding already exists and only the declaration changes. Its
    // setText takes a second parameter, so the call with two arguments passes only if the later
    // class replaces the earlier one.
    prelude
        += QStringLiteral("external class _Clipboard {\n  static fun setText(text: str, [mime: str]);\n}\n");
    run(QStringLiteral("fun main { _Clipboard.setText('x', 'text/plain') }"));
    EXPECT_EQ(log, QStringList {QStringLiteral("_Clipboard.setText(\"x\", \"text/plain\")")});
}

// One statement and the single text expected of it, whichever way it ends.
struct CallCase
{
    const char *name;
    const char *call;
    const char *outcome; // the recorded call, or the error
};

void PrintTo(const CallCase &c, std::ostream *os)
{
    *os << c.name;
}

class MemberCallTest
    : public ExternalClassTest
    , public ::testing::WithParamInterface<CallCase>
{
};

// Calls of `_Editor` members: what reaches the host, or why nothing does.
TEST_P(MemberCallTest, ReachesTheHostOrFails)
{
    bind(QStringLiteral("_Editor"), editorMembers);
    // Binds three of the declared members. exportOutline stays declared but unbound, so its lookup
    // fails in RecordingClass::member, and that error arrives without a position.
    bind(QStringLiteral("_Outline"), outlineMembers,
        {QStringLiteral("help"), QStringLiteral("switchOutline"), QStringLiteral("showOutlineInfo")});
    const QString source
        = QStringLiteral("fun main {\n  ") + QString::fromUtf8(GetParam().call) + QStringLiteral("\n}");
    const QString error = failure(source);
    // An error takes precedence over the log, so a case that fails does not show calls recorded
    // before the failure.
    const QString outcome = error == u"<no error>" ? log.join(QStringLiteral("; ")) : error;
    EXPECT_EQ(outcome, QString::fromUtf8(GetParam().outcome));
}

// The cases cover arity, types, null and name lookup. Null passes for start, declared num?, but
// not for title, declared str. An unknown class is reported at its own name, 2:3, and an unknown
// member at the member, 2:11. A member stored in a variable still reaches the host under its full
// name, and a local variable named like a class takes its place.
INSTANTIATE_TEST_SUITE_P(ExternalClass, MemberCallTest,
    ::testing::Values(CallCase {"all optional omitted", "_Editor.insertContent('x')",
                          "_Editor.insertContent(\"x\", null, null)"},
        CallCase {
            "one optional given", "_Editor.insertContent('x', 2)", "_Editor.insertContent(\"x\", 2, null)"},
        CallCase {"nullable optional given null", "_Editor.insertContent('x', null, 4)",
            "_Editor.insertContent(\"x\", null, 4)"},
        CallCase {"num takes a real", "_Editor.setSelection(1.5, 2)", "_Editor.setSelection(1.5, 2)"},
        CallCase {"missing required", "_Editor.setSelection(1)",
            "wrong arity: _Editor.setSelection is missing argument end (2:11)"},
        CallCase {"too many", "_Editor.undo(1)",
            "wrong arity: _Editor.undo takes at most 0 argument(s), got 1 (2:11)"},
        CallCase {"wrong type", "_Editor.setTitle(3)",
            "argument title of _Editor.setTitle must be str, not int (2:11)"},
        CallCase {"null for a required text", "_Editor.setTitle(null)",
            "argument title of _Editor.setTitle must be str, not null (2:11)"},
        CallCase {"undeclared member", "_Editor.nothing()", "undefined: _Editor.nothing (2:11)"},
        CallCase {
            "declared but unbound member", "_Outline.exportOutline()", "undefined: _Outline.exportOutline"},
        CallCase {"undeclared class", "_Chapter.switchChapter(1)", "undefined: _Chapter (2:3)"},
        CallCase {"member as a value", "final f = _Editor.getTitle; f()", "_Editor.getTitle()"},
        CallCase {"local hides the class", "var _Editor = 1; _Editor.undo()",
            "a value of type int has no member undo (2:28)"}),
    testkit::CaseName());

TEST_F(ExternalClassTest, DeclaredClassWithoutBindingIsUndefined)
{
    // Adds the declaration without an entry in classes, which bind() would have made.
    prelude
        += declaration(QStringLiteral("_Panel"), {QStringLiteral("help()"), QStringLiteral("updatePanel()")});
    // The position is that of the member: _Panel takes columns 12 to 17, the dot 18, and
    // updatePanel begins at 19. The message still names only the class, since that is what has no
    // host object.
    EXPECT_EQ(failure(QStringLiteral("fun main { _Panel.updatePanel() }")),
        QStringLiteral("undefined: _Panel (1:19)"));
}

TEST_F(ExternalClassTest, HostFailureKeepsItsText)
{
    // Accepts any member name, so the lookup succeeds and the failure comes from the call itself.
    class Refusing : public ExternalClass
    {
    public:
        QString id() const override { return QStringLiteral("_Editor"); }
        HostFunction member(const QString &) const override
        {
            // The return type has to be written out: a body that only throws would be deduced as
            // void and would not fit a function that returns a Value.
            return
                [](const QList<Value> &) -> Value { throw ScriptError(QStringLiteral("_Editor未初始化")); };
        }
    };
    classes.append(std::make_shared<Refusing>());
    prelude += declaration(QStringLiteral("_Editor"), editorMembers);
    // The text must come through unchanged, with no position added.
    EXPECT_EQ(failure(QStringLiteral("fun main { _Editor.getTitle() }")), QStringLiteral("_Editor未初始化"));
}

TEST_F(ExternalClassTest, HostResultsFlowThroughTheScript)
{
    auto editor = bind(QStringLiteral("_Editor"), editorMembers);
    editor->answers.insert(
        QStringLiteral("_Editor.getSelection"), Value::list({Value::integer(3), Value::integer(7)}));
    editor->answers.insert(QStringLiteral("_Editor.getTitle"), Value::text(QStringLiteral("第一章")));
    // The script swaps the ends of the selection: from [3, 7] it passes sel[1] and sel[0], so the
    // host must see 7, 3. The title shows that a host text can be joined with a script text.
    EXPECT_EQ(run(QStringLiteral("fun main {\n"
                                 "  final sel = _Editor.getSelection()\n"
                                 "  _Editor.setSelection(sel[1], sel[0])\n"
                                 "  return _Editor.getTitle() + '！'\n"
                                 "}"))
                  .debugText(),
        QStringLiteral("\"第一章！\""));
    EXPECT_EQ(log,
        (QStringList {QStringLiteral("_Editor.getSelection()"), QStringLiteral("_Editor.setSelection(7, 3)"),
            QStringLiteral("_Editor.getTitle()")}));
}

TEST_F(ExternalClassTest, ScriptChangesNoHostValue)
{
    auto editor = bind(QStringLiteral("_Editor"), editorMembers);
    // A map inside a list, so that the test covers changes at both levels and not just in the
    // outer list.
    const Value selection
        = Value::list({Value::integer(3), Value::map({{QStringLiteral("k"), Value::integer(1)}})});
    editor->answers.insert(QStringLiteral("_Editor.getSelection"), selection);
    // The script sees its own changes: the first element becomes 9 and the inner k becomes 2.
    EXPECT_EQ(run(QStringLiteral("fun main {\n"
                                 "  var s = _Editor.getSelection()\n"
                                 "  s[0] = 9\n"
                                 "  s[1]['k'] = 2\n"
                                 "  return s\n"
                                 "}"))
                  .debugText(),
        QStringLiteral("[9, {\"k\": 2}]"));
    // Both the value the test kept and the one stored in answers must still hold 3 and 1, or the
    // next call of getSelection would return the script's edits.
    EXPECT_EQ(selection.debugText(), QStringLiteral("[3, {\"k\": 1}]"));
    EXPECT_EQ(editor->answers.value(QStringLiteral("_Editor.getSelection")).debugText(),
        QStringLiteral("[3, {\"k\": 1}]"));
}

TEST_F(ExternalClassTest, ContinuationMapCarriesPendingResults)
{
    auto clipboard = bind(QStringLiteral("_Clipboard"), clipboardMembers);
    const auto first = std::make_shared<PendingCopy>(QStringLiteral("标题"));
    // Both setText calls in the script get this one answer, so both results refer to the same
    // pending object.
    clipboard->answers.insert(QStringLiteral("_Clipboard.setText"), Value::pending(first));
    // main returns a map that asks the host to wait for the values under await and then to call
    // the function named by funcName. One pending value comes from a variable and the other from a
    // call inside the list.
    const Value answer
        = run(QStringLiteral("fun main {\n"
                             "  final a = _Clipboard.setText('标题')\n"
                             "  return {\"await\": [a, _Clipboard.setText('正文')], \"funcName\": \"next\"}\n"
                             "}\n"
                             "fun next(x, y) {\n"
                             "  return {'done': [x, y]}\n"
                             "}\n"));
    ASSERT_EQ(answer.kind(), Value::Kind::Map);
    ASSERT_TRUE(answer.hasKey(QStringLiteral("await")));
    EXPECT_EQ(answer.mapValue(QStringLiteral("funcName")).toText(), QStringLiteral("next"));
    const QList<Value> awaited = answer.mapValue(QStringLiteral("await")).toList();
    // Stops here on a wrong count, because the loop below would pass without checking anything if
    // the list were empty.
    ASSERT_EQ(awaited.size(), 2);
    for (const Value &value : awaited) {
        ASSERT_EQ(value.kind(), Value::Kind::Pending);
        EXPECT_EQ(value.toPending(), first); // the same host object, not a copy
    }
    // Both calls have reached the host by the time main returns; only their results are
    // outstanding.
    EXPECT_EQ(log,
        (QStringList {
            QStringLiteral("_Clipboard.setText(\"标题\")"), QStringLiteral("_Clipboard.setText(\"正文\")")}));

    // The host awaits and calls the next function with the results.
    const Value next
        = interpreter.invoke(QStringLiteral("next"), {Value::boolean(true), Value::boolean(false)});
    EXPECT_EQ(next.debugText(), QStringLiteral("{\"done\": [true, false]}"));
}

} // namespace
