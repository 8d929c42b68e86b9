/*
 * Scrolls the editor directly, and offers the same action as script text through `_Editor`.
 */
#include "write_scroll_to_bottom.h"

#include "module/write/engine/module_editor.h"

QCoro::Task<void> WriteScrollToBottom::runDirect()
{
    ModuleEditor::scrollToBottom();
    co_return;
}

QString WriteScrollToBottom::script() const
{
    return QStringLiteral("fun main {\n  _Editor.scrollToBottom();\n}\n");
}
