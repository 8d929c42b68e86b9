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
#include "module/write/engine/toast_action.h"
#include "tool/log/common_log.h"
#include "tool/tasks/detach_logged.h"
#include "util/app_exception.h"

#include <exception>

namespace {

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

} // namespace

WriteEngine::WriteEngine() = default;

WriteEngine::~WriteEngine() = default;

void WriteEngine::put(std::shared_ptr<EngineModule> module)
{
    const QString id = module->id();
    for (auto &entry : _modules) {
        if (entry.first == id) {
            entry.second = std::move(module);
            return;
        }
    }
    _modules.append({id, std::move(module)});
}

std::shared_ptr<EngineModule> WriteEngine::module(const QString &id) const
{
    for (const auto &entry : _modules) {
        if (entry.first == id)
            return entry.second;
    }
    return nullptr;
}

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
    for (const auto &entry : std::as_const(_modules))
        entry.second->unbindAction();
}

QCoro::Task<void> WriteEngine::execute(WriteFeaturePtr feature)
{
    if (!feature)
        co_return;
    const QString where = QStringLiteral("WriteEngine.execute ") + feature->id;
    if (dynamic_cast<ScriptOptimize *>(feature.get())) {
        // Started and not waited for.
        detachLogged(runDirect(std::move(feature), where), where);
        co_return;
    }
    std::exception_ptr failure;
    try {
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
