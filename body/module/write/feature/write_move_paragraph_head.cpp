/*
 * Walks back from the selection start, clamped to the text, and collapses the selection there.
 */
#include "write_move_paragraph_head.h"

#include "caret_check.h"
#include "module/editor/edit_actions.h"
#include "module/write/engine/module_editor.h"

QCoro::Task<void> WriteMoveParagraphHead::runDirect()
{
    auto checking = caretReady();
    const bool ready = co_await std::move(checking);
    if (!ready)
        co_return;
    const QString source = ModuleEditor::editController().getSourceContent();
    int p = qBound(0, int(ModuleEditor::getSelection().value(0)), int(source.size()));
    // In "ab\ncd" a caret at 5 moves back to 3, just after the break.
    while (p > 0 && source.at(p - 1) != QLatin1Char('\n'))
        --p;
    ModuleEditor::setSelection(p, p);
}
