/*
 * Checks how the write engine binds its modules to an open editor and page, and how features run
 * against them as native coroutines or as scripts. The fixture mounts the modules, runScript or
 * engine.execute runs a feature, and the effects are read back from the controller, the page, the
 * toasts and the clipboard. Modules are called through static members, so a call reaches whatever
 * is mounted at that moment, and an empty slot fails with its id followed by 未初始化. runScript gives
 * a failure back as text, empty on success, while execute comes back normally even when the script
 * fails.
 */
#include "engine_fixture.h"
#include "module/write/engine/engine_module.h"
#include "module/write/engine/module_chapter.h"
#include "module/write/engine/module_clipboard.h"
#include "module/write/engine/module_composing.h"
#include "module/write/engine/module_editor.h"
#include "module/write/engine/module_outline.h"
#include "module/write/engine/module_panel.h"
#include "module/write/engine/module_toast.h"
#include "util/hetu/script_error.h"

#include <QCoroTimer>

#include <gtest/gtest.h>

namespace {

// A feature that carries only a script.
class ScriptedFeature : public WriteFeature
{
public:
    explicit ScriptedFeature(QString source)
        : WriteFeature(QStringLiteral("scripted"), QStringLiteral("脚本"), QString())
        , _source(std::move(source))
    { }
    QString script() const override { return _source; }

private:
    QString _source;
};

// A native feature whose run is given by the test; it keeps the failure it met.
class NativeFeature
    : public WriteFeature
    , public ScriptOptimize
{
public:
    explicit NativeFeature(std::function<QCoro::Task<void>()> run)
        : WriteFeature(QStringLiteral("native"), QStringLiteral("原生"), QString())
        , _run(std::move(run))
    { }
    // Records how the run ended without hiding it from the caller: an AppException leaves its
    // message in `failure` and is thrown on, and `done` turns true only once the awaited task
    // finished without throwing.
    QCoro::Task<void> runDirect() override
    {
        try {
            // A coroutine keeps its exception in the task and co_await rethrows it, while a plain
            // callable would throw at the call itself, so both lines belong inside the try.
            auto running = _run();
            co_await std::move(running);
        } catch (const AppException &e) {
            failure = e.message();
            throw;
        }
        done = true;
    }
    // Never used by the engine.
    QString script() const override { return QStringLiteral("fun main { _Editor.setContent(\"脚本\") }"); }

    QString failure;
    // Stays false while the run is suspended, which lets a test tell a started run from a finished
    // one.
    bool done = false;

private:
    // A lambda coroutine reads its captures through the closure object, so the closure is kept
    // here for as long as the feature lives and must not be a temporary.
    std::function<QCoro::Task<void>()> _run;
};

} // namespace

using WriteEngineTest = WriteEngineFixture;

TEST_F(WriteEngineTest, MountingFillsTheTableInOrderAndUnmountingEmptiesEverySlot)
{
    openChapter(createChapter(QStringLiteral("第一章"), QStringLiteral("正文")));
    // Mounting the page first gives _Panel the first place in the table, and the order of ids
    // expected below depends on that.
    engine.mountPageAction(&page);
    EXPECT_EQ(failureOf([] { ModuleEditor::getTitle(); }), "_Editor未初始化") << "only the panel is mounted";
    ModulePanel::updatePanel();
    EXPECT_EQ(page.updates, 1);

    mount();
    QStringList ids;
    for (const auto &entry : engine.modules())
        ids << entry.first;
    EXPECT_EQ(ids,
        (QStringList {QStringLiteral("_Panel"), QStringLiteral("_Editor"), QStringLiteral("_Composing"),
            QStringLiteral("_Clipboard"), QStringLiteral("_Toast"), QStringLiteral("_Chapter"),
            QStringLiteral("_Outline")}))
        << "mounting again replaces entries in place";
    EXPECT_EQ(ModuleEditor::getTitle(), QStringLiteral("第一章"));

    engine.unmountAction();
    // Each call touches one module and is paired with the message of that module's own slot, so a
    // slot left filled, or one reporting another id, fails under its own trace.
    const std::pair<const char *, std::function<void()>> members[] = {
        {"_Editor未初始化", [] { ModuleEditor::getTitle(); }},
        {"_Composing未初始化", [] { ModuleComposing::isIndent(); }},
        {"_Clipboard未初始化", [] { waitFor(ModuleClipboard::setText(QStringLiteral("x"))); }},
        {"_Toast未初始化", [] { ModuleToast::showInfo(QStringLiteral("x")); }},
        {"_Chapter未初始化", [] { ModuleChapter::showChapterInfo(); }},
        {"_Outline未初始化", [] { ModuleOutline::showOutlineInfo(); }},
        {"_Panel未初始化", [] { ModulePanel::updatePanel(); }},
    };
    for (const auto &[message, call] : members) {
        SCOPED_TRACE(message);
        EXPECT_EQ(failureOf(call), message);
    }
    // The one update dates from before unmounting: the _Panel call in the loop has to fail before
    // it reaches the page.
    EXPECT_EQ(page.updates, 1);
}

TEST_F(WriteEngineTest, SlotsEmptyThemselvesWhenTheEditorIsGone)
{
    openMounted(QStringLiteral("正文"));
    auto other = std::make_unique<EditController>();
    // Mounting over the fixture's editor points the slots at this second controller. When it is
    // destroyed they become empty; they do not fall back to the fixture's controller.
    engine.mountAction(other.get(), other.get(), &chapterAction, &outlineAction);
    other.reset();
    EXPECT_EQ(failureOf([] { ModuleEditor::getTitle(); }), "_Editor未初始化");
    EXPECT_EQ(failureOf([] { ModuleComposing::getKeepLine(); }), "_Composing未初始化");
}

TEST_F(WriteEngineTest, ANativeFeatureBeforeMountingFailsOnItsFirstModule)
{
    auto feature = std::make_shared<NativeFeature>([]() -> QCoro::Task<void> {
        ModuleEditor::undo();
        // Makes the lambda a coroutine, so the failure of undo() travels inside the task instead
        // of leaving the call directly.
        co_return;
    });
    waitFor(engine.execute(feature));
    EXPECT_EQ(feature->failure, QStringLiteral("_Editor未初始化"));
    EXPECT_FALSE(feature->done);
}

TEST_F(WriteEngineTest, ANativeFeatureRunsDirectlyAndIsNotWaitedFor)
{
    openMounted(QStringLiteral("正文"));
    auto feature = std::make_shared<NativeFeature>([]() -> QCoro::Task<void> {
        // The delay forces a real suspension. Without it the run could finish inside execute, and
        // the check that `done` is still false would prove nothing.
        auto waiting = QCoro::sleepFor(std::chrono::milliseconds(50));
        co_await std::move(waiting);
        ModuleEditor::setContent(QStringLiteral("原生"));
    });
    waitFor(engine.execute(feature));
    EXPECT_FALSE(feature->done) << "execute came back before the run ended";
    EXPECT_TRUE(waitUntil([&] { return feature->done; }));
    // The feature's script would have written 脚本, so finding 原生 shows that runDirect was chosen
    // over the script.
    EXPECT_EQ(controller.getSourceContent(), QStringLiteral("原生")) << "its script is never run";
}

TEST_F(WriteEngineTest, TheBuiltInScriptsRunAsTheirFeaturesDo)
{
    openMounted(QStringLiteral("第一段\n第二段"));
    waitFor(engine.execute(
        std::make_shared<ScriptedFeature>(QStringLiteral("fun main {\n  _Composing.format();\n}\n"))));
    // Each of the two paragraphs gains two full-width spaces in front, and the single line break
    // between them is kept.
    EXPECT_EQ(controller.getSourceContent(), QStringLiteral("　　第一段\n　　第二段"));
    EXPECT_EQ(toasts, QStringList {QStringLiteral("排版完成")});
    // Scrolling leaves nothing in the text to compare, so these two runs are only checked for
    // ending without a failure.
    EXPECT_EQ(runScript(QStringLiteral("fun main {\n  _Editor.scrollToTop();\n}\n")), "");
    EXPECT_EQ(runScript(QStringLiteral("fun main {\n  _Editor.scrollToBottom();\n}\n")), "");
}

TEST_F(WriteEngineTest, ThePreludeDeclaresEachNamedModuleOnce)
{
    openMounted(QStringLiteral("正文"));
    struct Case
    {
        const char *name;
        QString source;
        QStringList ids;
    };
    // Ids are expected without repeats and in order of first mention: _Toast, _Editor, _Toast
    // gives _Toast, _Editor. _Editorial starts with a real id, so it shows that only whole names
    // count as a mention.
    const Case cases[] = {
        {"no module", QStringLiteral("fun main { toast(\"a\", 1) }"), {}},
        {"one module named three times",
            QStringLiteral("fun main { _Editor.getTitle(); _Editor.getTitle(); _Editor.undo() }"),
            {QStringLiteral("_Editor")}},
        {"module-shaped names of the script's own",
            QStringLiteral("fun main { _Mything.go(); _Editorial.x() }"), {}},
        {"order of first mention",
            QStringLiteral("fun main { _Toast.showInfo(\"a\"); _Editor.undo(); _Toast.showInfo(\"b\") }"),
            {QStringLiteral("_Toast"), QStringLiteral("_Editor")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const WriteEngine::Prelude prelude = engine.prelude(c.source);
        EXPECT_EQ(prelude.ids, c.ids);
        // Built from the modules' own declarations, one per id and each closed by a line break, so
        // a source that names no module must give an empty prelude.
        QString expected;
        for (const QString &id : c.ids)
            expected += engine.module(id)->scriptDeclaration() + QLatin1Char('\n');
        EXPECT_EQ(prelude.text, expected);
    }
}

TEST_F(WriteEngineTest, ScriptsWithoutModulesStillHaveToast)
{
    openMounted(QStringLiteral("正文"));
    EXPECT_EQ(runScript(QStringLiteral("fun main { return toast(\"任意\", 1, null) }")), "");
    EXPECT_NE(runScript(QStringLiteral("fun main { _Mything.go() }")), "")
        << "no class of that name is bound";
}

TEST_F(WriteEngineTest, AScriptWithoutMainFailsAndExecuteDropsIt)
{
    openMounted(QStringLiteral("正文"));
    const QString source = QStringLiteral("fun other { _Editor.setContent(\"不会\") }");
    // The same source goes through both paths: runScript reports the missing main, whereas execute
    // below must return without throwing.
    EXPECT_NE(runScript(source), "");
    waitFor(engine.execute(std::make_shared<ScriptedFeature>(source)));
    waitFor(engine.execute(std::make_shared<ScriptedFeature>(QStringLiteral("fun main { \"unterminated }"))));
    // A bare WriteFeature, given no script here, must pass through execute just as quietly as the
    // two broken sources before it.
    waitFor(engine.execute(std::make_shared<WriteFeature>(QStringLiteral("plain"), QString(), QString())));
    EXPECT_EQ(controller.getSourceContent(), QStringLiteral("正文"));
}

TEST_F(WriteEngineTest, ContinuationsAwaitPendingResultsToDepthThree)
{
    openMounted(QStringLiteral("正文"));
    // Awaited results become the next function's positional parameters: two for second, one for
    // third, and none for fourth because its list is empty. The last map has no funcName, so fifth
    // is not reached.
    const QString source = QStringLiteral(R"(
fun main {
  return {"await": [_Clipboard.setText("一"), _Clipboard.setText("二")], "funcName": "second"}
}
fun second(a, b) {
  _Editor.setContent("second")
  return {"await": _Clipboard.setText("三"), "funcName": "third"}
}
fun third(c) {
  _Editor.setContent("third " + _Editor.getTitle())
  return {"await": [], "funcName": "fourth"}
}
fun fourth {
  _Editor.setTitle("fourth")
  return {"await": _Clipboard.setText("四")}
}
fun fifth {
  _Editor.setTitle("never")
}
)");
    EXPECT_EQ(runScript(source), "");
    // third reads the title before fourth changes it, so the text still carries 第一章.
    EXPECT_EQ(controller.getSourceContent(), QStringLiteral("third 第一章"));
    EXPECT_EQ(controller.getTitle(), QStringLiteral("fourth")) << "a map with one key ends the chain";
    // setText is called while the last map is being built, so 四 is copied although no function
    // follows.
    EXPECT_EQ(clipboardText(), QStringLiteral("四"));
}

TEST_F(WriteEngineTest, ContinuationsHandTheAwaitedValuesOnInOrder)
{
    openMounted(QStringLiteral("正文"));
    // The list mixes a title read from the editor with a literal, so plain values are handed on
    // too. Swapped parameters would give 七第一章 instead of 第一章七.
    const QString source = QStringLiteral(R"(
fun main {
  return {"await": [_Editor.getTitle(), "七"], "funcName": "next"}
}
fun next(title, number) {
  _Editor.setContent(title + number)
}
)");
    EXPECT_EQ(runScript(source), "");
    EXPECT_EQ(controller.getSourceContent(), QStringLiteral("第一章七"));
}

TEST_F(WriteEngineTest, APendingFailureFailsTheRunWhenAwaited)
{
    openMounted(QStringLiteral("正文"));
    const QString source = QStringLiteral(R"(
fun main {
  return {"await": _Chapter.switchChapter(0 - 2), "funcName": "after"}
}
fun after(x) { _Editor.setContent("after") }
)");
    // With no earlier chapter to go to, 0 - 2 = -2 leads only to a toast. The awaited call still
    // completes, so the chain goes on to after.
    EXPECT_EQ(runScript(source), "");
    EXPECT_EQ(toasts, QStringList {QStringLiteral("没有上一章了")});
    EXPECT_EQ(controller.getSourceContent(), QStringLiteral("after"));

    openOutlineTab();
    // With an outline open instead of a chapter, the same call fails, and its message becomes the
    // result of the whole run.
    EXPECT_EQ(runScript(source), "请先打开章节");
}

TEST_F(WriteEngineTest, BindingsCheckEachPositionalValue)
{
    // Ten characters, so the offsets 1 and 2 used below lie inside the text and only the kind of
    // value decides the outcome.
    openMounted(QStringLiteral("0123456789"));
    struct Case
    {
        const char *name;
        QString call;
        bool fails;
    };
    // Optional values may be null or left out, yet a wrong kind is still refused. Whole numbers
    // must be integers in the script: 1.0 fails as a chapter id just as 1.5 fails as an offset.
    const Case cases[] = {
        {"integer offsets", QStringLiteral("_Editor.setSelection(1, 2)"), false},
        {"a fraction where an integer is read", QStringLiteral("_Editor.setSelection(1.5, 2)"), true},
        {"a number where text is read", QStringLiteral("_Editor.setTitle(3)"), true},
        {"optional values given as null", QStringLiteral("_Editor.insertContent(\"x\", null, null)"), false},
        {"optional integer given as text", QStringLiteral("_Editor.insertContent(\"x\", \"1\")"), true},
        {"range without start", QStringLiteral("_Editor.getContent(null, 3)"), true},
        {"a panel by its name", QStringLiteral("_Panel.showPanel(\"search\")"), false},
        {"a panel name nobody has", QStringLiteral("_Panel.showPanel(\"nowhere\")"), true},
        {"a panel given as its position", QStringLiteral("_Panel.showPanel(2)"), true},
        {"a missing required value", QStringLiteral("_Toast.showInfo()"), true},
        {"too many values", QStringLiteral("_Editor.undo(1)"), true},
        {"optional text absent", QStringLiteral("_Composing.format()"), false},
        {"chapter id as a fraction", QStringLiteral("_Chapter.switchChapter(1.0)"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runScript(QStringLiteral("fun main { ") + c.call + QStringLiteral(" }")) != "", c.fails);
    }
    // Of the three showPanel calls only the valid one may reach the page; the unknown name and the
    // position have to be refused before that.
    EXPECT_EQ(page.shown, QList<PanelName> {PanelName::search});
}

TEST_F(WriteEngineTest, DeclaredButUnboundMembersAreUndefined)
{
    openOutlineTab();
    mount();
    EXPECT_EQ(runScript(QStringLiteral("fun main { _Outline.exportOutline() }")),
        hetu::undefined(QStringLiteral("_Outline.exportOutline")).toStdString());
    EXPECT_EQ(runScript(QStringLiteral("fun main { _Outline.deleteOutline() }")),
        hetu::undefined(QStringLiteral("_Outline.deleteOutline")).toStdString());
    // A bound member of the same module succeeds, which shows that the two failures above concern
    // the members and not an unmounted _Outline.
    EXPECT_EQ(runScript(QStringLiteral("fun main { _Outline.showOutlineInfo() }")), "");
}

TEST_F(WriteEngineTest, PanelMembersReachThePage)
{
    openMounted(QStringLiteral("正文"));
    // done runs only after the awaited hidePanel, so quickInput is recorded before plugin.
    const QString source = QStringLiteral(R"(
fun main {
  _Panel.showPanel("quickInput")
  _Panel.updatePanel()
  return {"await": _Panel.hidePanel("correct"), "funcName": "done"}
}
fun done(x) { _Panel.showPanel("plugin", 3) }
)");
    EXPECT_EQ(runScript(source), "");
    EXPECT_EQ(page.shown, (QList<PanelName> {PanelName::quickInput, PanelName::plugin}));
    EXPECT_EQ(page.hidden, QList<PanelName> {PanelName::correct});
    EXPECT_EQ(page.updates, 1);
}

// Three ways of never ending: a loop inside one call, a continuation over a plain value, and one
// over a host operation. The last main takes an optional parameter because it is called first
// without a value and afterwards with the awaited one.
TEST_F(WriteEngineTest, AScriptThatNeverEndsIsStopped)
{
    openMounted(QStringLiteral("正文"));
    EXPECT_NE(runScript(QStringLiteral("fun main { while (true) { _Editor.getTitle() } }")), "");
    EXPECT_NE(runScript(QStringLiteral("fun main { return {\"await\": 1, \"funcName\": \"main\"} }")), "");
    // Continuing with itself after every host operation ends at the depth of the chain.
    EXPECT_EQ(
        runScript(QStringLiteral(
            "fun main([done]) { return {\"await\": _Clipboard.setText(\"再\"), \"funcName\": \"main\"} }")),
        "depth exceeded (more than 200 continuations)");
}
