/*
 * Jumps the editor directly, and offers the same action as script text through `_Editor`.
 */
#include "write_scroll_to_top.h"

#include "module/write/engine/module_editor.h"

QCoro::Task<void> WriteScrollToTop::runDirect()
{
    ModuleEditor::scrollToTop();
    co_return;
}

QString WriteScrollToTop::script() const
{
    return QStringLiteral("fun main {\n  _Editor.scrollToTop();\n}\n");
}
