/*
 * Runs features for a writing page and keeps the table of script modules they may use. Mounting
 * puts modules in the table and binds their targets; unmounting empties the targets. execute
 * starts a native feature detached, or hands the script to _runScript, which finds the modules the
 * source names, declares and binds them in a new interpreter, evaluates the source and then calls
 * main. continueScript then follows the script's chain of awaited values, and failures end as
 * debug log lines.
 */
#include "module/write/engine/write_engine.h"

#include "module/write/engine/clipboard_action.h"
#include "module/write/engine/engine_module.h"
#include "module/write/engine/module_chapter.h"
#include "module/write/engine/module_clipboard.h"
#include "module/write/engine/module_composing.h"
#include "module/write/engine/module_editor.h"
#include "module/write/engine/module_outline.h"
#include "module/write/engine/module_panel.h"
#include "module/write/engine/module_toast.h"
#include "module/write/engine/script_pending.h"
#include "module/write/engine/toast_action.h"
#include "tool/log/common_log.h"
#include "tool/tasks/detach_logged.h"
#include "util/app_exception.h"
#include "util/hetu/interpreter.h"

#include <QRegularExpression>

#include <exception>

namespace {

// Rethrows the stored exception to learn its type. AppException is tried before std::exception so
// that its own message is used.
QString failureText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AppException &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

// The value a script handed over, awaited when it is a host operation that completes later.
QCoro::Task<hetu::Value> settle(hetu::Value value)
{
    if (value.kind() != hetu::Value::Kind::Pending)
        co_return value;
    // Only host operations made as ScriptPending can be awaited here; another kind of pending
    // value is a script error.
    auto pending = std::dynamic_pointer_cast<ScriptPending>(value.toPending());
    if (!pending)
        throw hetu::ScriptError(QStringLiteral("无法等待的结果"));
    auto waiting = pending->wait();
    hetu::Value result = co_await std::move(waiting);
    co_return result;
}

// Calls the script function; while it answers {"await": ..., "funcName": ...}, awaits the value (each
// element of a list in order) and calls the named function with the results. The chain is as deep as
// the interpreter lets calls nest: a script that continues with itself for ever is stopped.
QCoro::Task<hetu::Value> continueScript(
    std::shared_ptr<hetu::Interpreter> interpreter, QString function, QList<hetu::Value> arguments)
{
    // An answer {"await": [a, b], "funcName": "next"} leads to next(resultA, resultB), whose
    // answer is examined in the same way.
    const QString awaitKey = QStringLiteral("await");
    const QString nameKey = QStringLiteral("funcName");
    const int maxContinuations = interpreter->limits().maxDepth;
    for (int continuations = 0;; ++continuations) {
        // The first call is number 0, so with a limit of 3 the function is invoked at most four
        // times, the first call and three continuations, and the next round raises.
        if (continuations > maxContinuations)
            throw hetu::ScriptError(
                QStringLiteral("depth exceeded (more than %1 continuations)").arg(maxContinuations));
        const hetu::Value answer = interpreter->invoke(function, arguments);
        // A map lacking either key is an ordinary final result, not a request to continue.
        if (answer.kind() != hetu::Value::Kind::Map || !answer.hasKey(awaitKey) || !answer.hasKey(nameKey)) {
            auto settling = settle(answer);
            hetu::Value result = co_await std::move(settling);
            co_return result;
        }
        const hetu::Value awaited = answer.mapValue(awaitKey);
        // A single value is treated as a list of one, so the next function gets one argument; an
        // empty list calls it with none.
        const QList<hetu::Value> items
            = awaited.kind() == hetu::Value::Kind::List ? awaited.toList() : QList<hetu::Value> {awaited};
        QList<hetu::Value> results;
        for (const hetu::Value &item : items) {
            // Items are awaited one after another, which keeps results in argument order; the
            // first failure ends the script.
            auto settling = settle(item);
            hetu::Value result = co_await std::move(settling);
            results << result;
        }
        function = answer.mapValue(nameKey).toText();
        arguments = results;
    }
}

} // namespace

WriteEngine::WriteEngine() = default;

WriteEngine::~WriteEngine() = default;

// Adds a module or replaces the one with the same id in its old position, so mounting again
// neither duplicates entries nor changes the order used by unmountAction.
void WriteEngine::put(std::shared_ptr<EngineModule> module)
{
    // Read before the pointer is moved into the table.
    const QString id = module->id();
    for (auto &entry : _modules) {
        if (entry.first == id) {
            entry.second = std::move(module);
            return;
        }
    }
    _modules.append({id, std::move(module)});
}

// Answers null for an id not in the table; prelude relies on this to skip unknown names.
std::shared_ptr<EngineModule> WriteEngine::module(const QString &id) const
{
    for (const auto &entry : _modules) {
        if (entry.first == id)
            return entry.second;
    }
    return nullptr;
}

// The clipboard and toast actions are created here, while the other targets come from the caller.
// The outline and toast targets are process-wide, so mounting a second engine replaces them for
// the first as well.
void WriteEngine::mountAction(EditActions *editController, EditActions *composingController,
    ChapterActionDelegate *chapterAction, OutlineActionDelegate *outlineAction)
{
    put(std::make_shared<ModuleEditor>());
    put(std::make_shared<ModuleComposing>());
    put(std::make_shared<ModuleClipboard>());
    put(std::make_shared<ModuleToast>());
    put(std::make_shared<ModuleChapter>());
    put(std::make_shared<ModuleOutline>());
    ModuleEditor::bindAction(editController);
    ModuleComposing::bindAction(composingController);
    ModuleClipboard::bindAction(std::make_shared<ClipboardAction>());
    ModuleToast::bindAction(std::make_shared<ToastAction>());
    ModuleChapter::bindAction(chapterAction);
    ModuleOutline::bindAction(outlineAction);
}

void WriteEngine::mountPageAction(WritePageAction *page)
{
    put(std::make_shared<ModulePanel>());
    ModulePanel::bindAction(page);
}

void WriteEngine::unmountAction()
{
    // The modules stay in the table, so a script run later can still name them, but calls needing
    // an outline, panel or toast target then raise.
    for (const auto &entry : std::as_const(_modules))
        entry.second->unbindAction();
}

QCoro::Task<void> WriteEngine::execute(WriteFeaturePtr feature)
{
    if (!feature)
        co_return;
    const QString where = QStringLiteral("WriteEngine.execute ") + feature->id;
    // The native run wins even when the feature also has a script, as WriteFormat does.
    if (dynamic_cast<ScriptOptimize *>(feature.get())) {
        // Started and not waited for.
        detachLogged(runDirect(std::move(feature), where), where);
        co_return;
    }
    std::exception_ptr failure;
    try {
        // Fetching the script is inside the try, so a failure there is logged like one from
        // running it.
        const QString source = feature->script();
        auto running = _runScript(source);
        co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    // A failing feature has no effect: the author sees nothing, the log keeps one line.
    if (failure)
        CommonLog::logDebug(where + QStringLiteral(":") + failureText(failure));
}

// Holds the feature by value, so it outlives execute, which returns without waiting. Failures are
// caught here and do not reach detachLogged.
QCoro::Task<void> WriteEngine::runDirect(WriteFeaturePtr feature, QString where)
{
    std::exception_ptr failure;
    try {
        auto running = dynamic_cast<ScriptOptimize &>(*feature).runDirect();
        co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        CommonLog::logDebug(where + QStringLiteral(":") + failureText(failure));
}

WriteEngine::Prelude WriteEngine::prelude(const QString &source) const
{
    // Matches an underscore, five to ten letters and a dot: "_Toast." and "_Composing." fit, but a
    // module with a four-letter name would not be found. The raw text is searched, so a mention in
    // a script comment or string counts too.
    static const QRegularExpression moduleName(QStringLiteral("(_[a-zA-Z]{5,10})\\."));
    Prelude result;
    for (auto it = moduleName.globalMatch(source); it.hasNext();) {
        const QString id = it.next().captured(1);
        if (result.ids.contains(id))
            continue;
        if (const std::shared_ptr<EngineModule> named = module(id)) {
            result.ids << id;
            result.text += named->scriptDeclaration() + QLatin1Char('\n');
        }
    }
    return result;
}

QCoro::Task<void> WriteEngine::_runScript(QString source)
{
    const Prelude named = prelude(source);
    QList<std::shared_ptr<hetu::ExternalClass>> bindings;
    // module(id) is not null here, since prelude lists only ids it found in the table.
    for (const QString &id : named.ids)
        bindings << module(id)->getBinding();
    auto interpreter = std::make_shared<hetu::Interpreter>();
    interpreter->init(bindings,
        {{QStringLiteral("toast"), [](const QList<hetu::Value> &) { return hetu::Value::boolean(true); }}});
    // The declarations go in front of the source, and top-level code is finished, including a
    // pending result, before main is called.
    auto settling = settle(interpreter->eval(named.text + source));
    co_await std::move(settling);
    auto running = continueScript(interpreter, QStringLiteral("main"), {});
    co_await std::move(running);
}
