/*
 * Waits for the keyboard to hide before the import starts, and turns an AppException from the
 * import into a failure toast; other exceptions go on to the awaiting caller.
 */
#include "write_import_text.h"

#include "module/write/engine/module_editor.h"
#include "tool/toast/toasts.h"
#include "util/app_exception.h"

QCoro::Task<void> WriteImportText::runDirect()
{
    auto hiding = ModuleEditor::hideKeyboard();
    co_await std::move(hiding);
    try {
        auto importing = ModuleEditor::importText();
        co_await std::move(importing);
    } catch (const AppException &e) {
        Toasts::showFail(e.message());
    }
}
