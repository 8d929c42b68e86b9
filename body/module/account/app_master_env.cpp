/*
 * Carries out what the account logic asks of the rest of the program. Settings, writer database,
 * event bus and REST calls are reached directly, while the other requests are passed on to the
 * hooks given at construction or filled in later through hooks(). The object keeps no account
 * state of its own. Master calls it in a fixed order during a login or logout, so these methods do
 * their single step and leave the sequence to the caller.
 */
#include "module/account/app_master_env.h"

#include "data/api/api_wrapper.h"
#include "data/api/app_api.h"
#include "data/database/sqlite/sqlite_database.h"
#include "data/database/writer/writer_database_ui.h"
#include "entity/dto/user_info_dto.h"
#include "tool/config/app_config.h"
#include "tool/event/event_bus.h"
#include "tool/event/events.h"
#include "tool/log/common_log.h"
#include "tool/storage/local_value_storage.h"
#include "tool/storage/setting_keys.h"

AppMasterEnv::AppMasterEnv(Hooks hooks)
    : _hooks(std::move(hooks))
{ }

QString AppMasterEnv::memberSecret() const
{
    return AppConfig::memberSecret();
}

void AppMasterEnv::reconnectPush()
{
    _hooks.reconnectPush();
}

void AppMasterEnv::showPrompt(const QString &title, const QString &text)
{
    _hooks.showPrompt(title, text);
}

void AppMasterEnv::sendMasterInfo(int flags)
{
    EventBus::instance().send(EventMasterInfo(flags));
}

std::optional<qint64> AppMasterEnv::masterUid() const
{
    // A missing key is told apart from a stored 0: Master::init saves a new guest for the first
    // and looks up the account row for the second.
    if (!kv().containsKey(setting_keys::masterUid()))
        return std::nullopt;
    // Read to start: a value of another type reads as the guest (logged) instead of failing start-up.
    return kv().readInt(setting_keys::masterUid(), 0);
}

QCoro::Task<void> AppMasterEnv::setMasterUid(qint64 uid)
{
    co_await kv().setInt(setting_keys::masterUid(), uid);
}

void AppMasterEnv::removeSetting(const QString &key)
{
    kv().remove(key);
}

QCoro::Task<bool> AppMasterEnv::switchWriterDatabase(qint64 uid, qint64 previousUid)
{
    // The answer travels on through Master::login as the flag that guest data was kept, to the
    // worker and to the status event.
    co_return WriterDatabaseUi::masterSwitch(uid, previousUid);
}

std::optional<qint64> AppMasterEnv::earliestChapterCreatedAt()
{
    SqliteStatement s = WriterDatabaseUi::db().database().prepare(
        QStringLiteral("SELECT min(`createdAt`) FROM `book_chapter`"));
    // An aggregate without GROUP BY yields one row even for an empty table, with NULL in it, so
    // the null test is what detects that there are no chapters.
    if (!s.step() || s.isNull(0))
        return std::nullopt;
    return s.columnInt64(0);
}

void AppMasterEnv::clearCreationAssistant()
{
    _hooks.clearCreationAssistant();
}

QCoro::Task<void> AppMasterEnv::workerAccountLogin(qint64 uid, bool guestDataKept)
{
    co_await _hooks.workerAccountLogin(uid, guestDataKept);
}

QCoro::Task<void> AppMasterEnv::workerAccountLogout()
{
    co_await _hooks.workerAccountLogout();
}

QCoro::Task<void> AppMasterEnv::workerTokenInvalid()
{
    co_await _hooks.workerTokenInvalid();
}

void AppMasterEnv::onMasterStatus(bool loggedIn)
{
    _hooks.onMasterStatus(loggedIn);
}

QCoro::Task<void> AppMasterEnv::showTokenInvalid()
{
    co_await _hooks.showTokenInvalid();
}

void AppMasterEnv::sendMasterStatus(bool hasGuestData)
{
    EventBus::instance().send(EventMasterStatus(hasGuestData));
}

bool AppMasterEnv::isWriteRoomActive()
{
    return _hooks.isWriteRoomActive();
}

QStringList AppMasterEnv::missingSafetyQueries() const
{
    QStringList missing;
    if (!_hooks.isSyncRunning)
        missing << QStringLiteral("isSyncRunning");
    return missing;
}

QCoro::Task<bool> AppMasterEnv::isSyncRunning()
{
    // With no hook to ask, true is the cautious answer: Master::logout refuses to go on while a
    // sync runs.
    if (!_hooks.isSyncRunning) {
        CommonLog::logError(
            QStringLiteral("AppMasterEnv.isSyncRunning: no answer installed, counted as running"));
        co_return true;
    }
    co_return co_await _hooks.isSyncRunning();
}

void AppMasterEnv::releaseAmbientSound()
{
    _hooks.releaseAmbientSound();
}

void AppMasterEnv::closePushLink()
{
    _hooks.closePushLink();
}

QCoro::Task<void> AppMasterEnv::endSpellingGame()
{
    co_await _hooks.endSpellingGame();
}

QCoro::Task<void> AppMasterEnv::giveUpWriteRoom()
{
    co_await _hooks.giveUpWriteRoom();
}

QCoro::Task<void> AppMasterEnv::serverLogout(const QString &token)
{
    // Copied before the first suspension, because Master::logout detaches this call and its own
    // string is gone before the server answers.
    const std::optional<QString> value = token;
    co_await api().app().logout(value);
}

QCoro::Task<UserInfoDto> AppMasterEnv::fetchUserInfo(int sections)
{
    co_return co_await api().app().getUserInfo(sections);
}

QCoro::Task<void> AppMasterEnv::refreshSToken(const QString &sToken)
{
    const std::optional<QString> value = sToken;
    co_await api().app().refreshSToken(value);
}

QCoro::Task<void> AppMasterEnv::modifyProfile(const QStringList &targets, const QStringList &values)
{
    // The values in the order of the targets; the gender travels as a number.
    nlohmann::ordered_json body = nlohmann::ordered_json::array();
    // Pairs the two lists by index and stops at the shorter one. For example, targets name and
    // gender with values "Li" and "1" give the array ["Li", 1]. A gender text that is no number
    // would be sent as 0.
    for (qsizetype i = 0; i < targets.size() && i < values.size(); ++i) {
        if (targets[i] == QLatin1String("gender"))
            body.push_back(values[i].toLongLong());
        else
            body.push_back(values[i].toStdString());
    }
    const QStringList names = targets;
    co_await api().app().modifyProfile(names, body);
}
