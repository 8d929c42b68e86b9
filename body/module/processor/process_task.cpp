/*
 * Renders tasks and answers as log text, masking their values first.
 */
#include "module/processor/process_task.h"

#include "tool/log/log_masker.h"
#include "util/message_text.h"

QString taskValueText(const TaskValue &value)
{
    // Invalid UTF-8 is replaced instead of throwing, so logging a value does not fail on it.
    return QString::fromStdString(LogMasker::masked(message_text::readable(value))
                                      .dump(-1, ' ', false, TaskValue::error_handler_t::replace));
}

QString Task::toString() const
{
    // The texts go in with one arg call, so a "%4" inside a name is not taken for a placeholder.
    return QStringLiteral("Task{id: %1, name: %2, function: %3, params: %4}")
        .arg(id)
        .arg(name, function, taskValueText(params));
}

QString TaskResult::toString() const
{
    return QStringLiteral("TaskResult{id: %1, result: %2, error: %3}")
        .arg(id)
        .arg(taskValueText(result), error ? error->toString() : QStringLiteral("null"));
}
