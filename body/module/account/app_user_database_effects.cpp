/*
 * Lets an upgrade of the account file act on the settings at once and on the writer database after
 * a delay.
 */
#include "module/account/app_user_database_effects.h"

#include "data/database/write_record/write_record_dao.h"
#include "data/database/writer/writer_database_ui.h"
#include "tool/log/common_log.h"
#include "tool/storage/local_value_storage.h"
#include "tool/storage/setting_keys.h"

#include <QTimer>

void AppUserDatabaseEffects::forceGuestStart()
{
    kv().setInt(setting_keys::masterUid(), 0);
}

void AppUserDatabaseEffects::scheduleArchiveReset(int delayMs)
{
    // The context object ties the timer to this instance: destroying it cancels the reset. The
    // database is looked up when the timer fires, and exceptions are caught here because they must
    // not pass through Qt's event loop.
    QTimer::singleShot(delayMs, &_context, [] {
        try {
            WriteRecordDao(WriterDatabaseUi::db().database()).resetArchivedWordsFiles();
        } catch (const std::exception &error) {
            CommonLog::logError(QStringLiteral("resetArchivedWordsFiles:") + QString::fromUtf8(error.what()));
        }
    });
}

void AppUserDatabaseEffects::removeSetting(const QString &key)
{
    kv().remove(key);
}
