#pragma once

#include "entity/sync/log/document_logger.h"

// The engine's one printer: hands each line, with a prefix per level, to the UI thread's log, where
// it is written as it is.
class SyncLogger : public LogPrinter
{
public:
    void log(int level, const QString &message) override;

    // The line as it reaches the log: "云同步错误：", "云同步警告：" or "云同步日志：" + message.
    static QString format(int level, const QString &message);
};
