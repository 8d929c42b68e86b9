/*
 * Fills the table with handlers that pass the worker's log lines and toasts on to the UI side's
 * log and toast functions, and answer network queries. Messages of any JSON kind are first turned
 * into text by textOf().
 */
#include "tool/tasks/frame_biz_functions.h"

#include "tool/device/app_network.h"
#include "tool/log/common_log.h"
#include "tool/log/log_masker.h"
#include "tool/tasks/frame_biz_calls.h"
#include "tool/toast/toasts.h"
#include "util/message_text.h"

namespace {

// Null becomes the word "null" and a text passes through unmasked. Anything else is masked and
// dumped on one line, with invalid UTF-8 replaced, because the default dump would throw on it.
QString textOf(const TaskValue &value)
{
    if (value.is_null())
        return QStringLiteral("null");
    if (message_text::isText(value))
        return message_text::toQString(value);
    // Structured values are logged (and failure toasts are too): their secrets are masked first.
    return QString::fromStdString(
        LogMasker::masked(value).dump(-1, ' ', false, TaskValue::error_handler_t::replace));
}

} // namespace

void FrameBizFunctions::registerOn(CallTable &table, AppNetwork &network)
{
    table.on<FrameBizCalls::Log>([](const QString &level, const TaskValue &message) {
        CommonLog::writeForwarded(level, textOf(message));
    });
    table.on<FrameBizCalls::ShowInfo>([](const TaskValue &message) { Toasts::showInfo(textOf(message)); });
    table.on<FrameBizCalls::ShowFail>([](const TaskValue &message) { Toasts::showFail(textOf(message)); });
    AppNetwork *net = &network;
    table.on<FrameBizCalls::IsConnected>([net] { return net->isConnected(); });
    table.on<FrameBizCalls::IsDisconnected>([net] { return net->isDisconnected(); });
}
