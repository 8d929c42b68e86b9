/*
 * Writes and reads plain text on the system clipboard; both coroutines await nothing, so neither
 * suspends midway.
 */
#include "module/write/engine/clipboard_action.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

QCoro::Task<void> ClipboardAction::setText(QString text)
{
    QGuiApplication::clipboard()->setText(text);
    co_return;
}

QCoro::Task<std::optional<QString>> ClipboardAction::getText()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        co_return std::nullopt;
    co_return data->text();
}
