/*
 * Tests the caret before the clipboard is read; an absent and an empty text get the same failure
 * toast.
 */
#include "write_paste.h"

#include "caret_check.h"
#include "module/write/engine/module_clipboard.h"
#include "module/write/engine/module_editor.h"
#include "tool/toast/toasts.h"

QCoro::Task<void> WritePaste::runDirect()
{
    auto checking = caretReady();
    const bool ready = co_await std::move(checking);
    if (!ready)
        co_return;
    auto reading = ModuleClipboard::getText();
    const std::optional<QString> text = co_await std::move(reading);
    if (!text || text->isEmpty()) {
        Toasts::showFail(QStringLiteral("剪贴板没有可粘贴的内容"));
        co_return;
    }
    // Read after the clipboard wait, so the position is the current one.
    ModuleEditor::insertContent(*text, ModuleEditor::getSelection().value(0));
}
