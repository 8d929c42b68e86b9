/*
 * Runs the caret test, then builds the divider from the layout settings and inserts it;
 * insertDivider() is static, so other callers can take the same path.
 */
#include "write_insert_divider.h"

#include "caret_check.h"
#include "module/write/engine/module_editor.h"
#include "module/write/write_setting.h"

QCoro::Task<void> WriteInsertDivider::runDirect()
{
    auto inserting = insertDivider();
    co_await std::move(inserting);
}

QCoro::Task<void> WriteInsertDivider::insertDivider()
{
    auto checking = caretReady();
    const bool ready = co_await std::move(checking);
    if (!ready)
        co_return;
    ModuleEditor::insertContent(dividerText(int(WriteSetting::keepLine()), WriteSetting::isIndent()));
}

QString WriteInsertDivider::dividerText(int keepLine, bool indent)
{
    // A keepLine of 1 gives two line breaks, while a negative value counts as 0, so the dashes
    // still start on a new line.
    const QString lineBreak = QString(1 + qMax(0, keepLine), QLatin1Char('\n'));
    const QString indentText = indent ? QStringLiteral("\u3000\u3000") : QString();
    return lineBreak + indentText + QString(54, QLatin1Char('-')) + lineBreak + indentText;
}
