/*
 * Picks a text prefix and a log function from the same numeric level; in both switches a level
 * that is neither error nor warning falls to the default, so a new level needs a case in each.
 */
#include "module/write/sync/sync_logger.h"

#include "tool/log/common_log.h"

QString SyncLogger::format(int level, const QString &message)
{
    switch (level) {
    case DocumentLogger::levelError:
        return QStringLiteral("云同步错误：") + message;
    case DocumentLogger::levelWarn:
        return QStringLiteral("云同步警告：") + message;
    default:
        return QStringLiteral("云同步日志：") + message;
    }
}

void SyncLogger::log(int level, const QString &message)
{
    const QString line = format(level, message);
    switch (level) {
    case DocumentLogger::levelError:
        logError(line, true);
        break;
    case DocumentLogger::levelWarn:
        logWarn(line, true);
        break;
    default:
        logDebug(line, true);
        break;
    }
}
