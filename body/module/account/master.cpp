/*
 * Holds the current account in one process-wide state and carries it through start, login, logout,
 * token loss and profile updates. setEnv must come first and init next, since work outside the
 * account table goes through the environment and the getters mostly read the state's copy. Updates
 * alter that copy, save writes it to the account table, and an event follows where others need to
 * know. Login and logout also move the writer database and the worker, one at a time under a
 * shared lock. Late answers are checked against a generation number before they are applied.
 */
#include "module/account/master.h"

#include "data/api/async_mutex.h"
#include "data/database/user/account_dao.h"
#include "data/database/user/user_database.h"
#include "entity/dto/user_info_dto.h"
#include "module/account/master_env.h"
#include "tool/log/common_log.h"
#include "tool/storage/setting_keys.h"
#include "tool/tasks/detach_logged.h"
#include "util/app_exception.h"
#include "util/global_slate.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

namespace {

struct MasterState
{
    MasterEnv *env = nullptr;
    AccountPo account;
    // True from the request for the token prompt until it ends or fails, so that several rejected
    // requests in a row lead to one prompt.
    bool promptRequested = false;
    // Bumped whenever another record becomes current, so late work for an old one is dropped.
    quint64 generation = 0;
    // Context object of the delayed work; deleting it cancels the timers bound to it.
    QPointer<QObject> timers;
};

MasterState &state()
{
    static MasterState s;
    static const GlobalSlate::Member joined("Master", [] {
        // Deleted before the state is replaced: a timer left over could otherwise fire into the
        // new state, whose generation starts at 0 again.
        delete s.timers.data();
        s = MasterState();
    });
    return s;
}

AccountDao &dao()
{
    return UserDatabase::instance().accountDao();
}

// Start, login and logout change the account through here and not by plain assignment, because
// work under way compares the generation. It rises even if the same uid signs in again.
void makeCurrent(const AccountPo &account)
{
    state().account = account;
    ++state().generation;
}

QObject *timerContext()
{
    if (!state().timers)
        state().timers = new QObject();
    return state().timers;
}

// Logins and logouts run one at a time: a second one waits until the first has switched everything.
AsyncMutex &switchLock()
{
    // One for the process: a login or logout a test left running still holds it while it ends.
    static auto *lock = new AsyncMutex();
    return *lock;
}

} // namespace

void Master::setEnv(MasterEnv *env)
{
    state().env = env;
}

MasterEnv &Master::env()
{
    // A call made before setEnv fails with a readable message instead of using a null pointer.
    if (!state().env)
        throw AppException(QStringLiteral("账号服务尚未初始化"));
    return *state().env;
}

void Master::save()
{
    dao().updateAccount(state().account);
}

QCoro::Task<void> Master::saveAccount(AccountPo account)
{
    // The state changes before anything is awaited, so code that runs while the setting is being
    // written already sees the new account.
    makeCurrent(account);
    dao().createOrUpdate(account);
    const qint64 newUid = account.uid;
    co_await env().setMasterUid(newUid);
}

QCoro::Task<void> Master::init()
{
    MasterEnv &e = env();
    const std::optional<qint64> stored = e.masterUid();
    if (!stored) {
        AccountPo guest;
        guest.guest();
        // QCoro tasks start at the call, so the guest is already current when init returns; only
        // the writing of the setting may finish later.
        detachLogged(saveAccount(guest), QStringLiteral("Master.saveAccount"));
        co_return;
    }
    std::optional<AccountPo> account = dao().getByUid(*stored);
    // The setting names a uid without a row in the account table, so the start goes on as a guest.
    if (!account) {
        AccountPo guest;
        guest.guest();
        account = guest;
    }
    makeCurrent(*account);
    if (account->registerTime != 0)
        co_return;
    const quint64 generation = state().generation;
    // Fills in a missing registration time from the oldest chapter, or from the clock if there is
    // none. The generation check drops the work if another account has become current within the
    // three seconds.
    QTimer::singleShot(3000, timerContext(), [generation] {
        if (state().generation != generation)
            return;
        try {
            const std::optional<qint64> earliest = env().earliestChapterCreatedAt();
            state().account.registerTime = earliest.value_or(QDateTime::currentMSecsSinceEpoch());
            save();
        } catch (const std::exception &) {
            // Tried again at the next start.
        }
    });
}

QCoro::Task<void> Master::login(AccountPo account)
{
    MasterEnv &e = env();
    co_await switchLock().lock();
    // Created once the lock is held, so that it is released on every way out, exceptions included.
    AsyncMutexGuard locked(switchLock());
    // Both copies must be taken before saveAccount, which replaces the current account and
    // overwrites the row of the new uid.
    const AccountPo previous = state().account;
    const std::optional<AccountPo> storedRow = dao().getByUid(account.uid);
    const qint64 oldUid = previous.uid;
    // Set before the writer switch: one that fails may already have closed the previous database.
    bool switchStarted = false;
    bool kept = false;
    std::exception_ptr failure;
    try {
        co_await saveAccount(account);
        switchStarted = true;
        kept = co_await e.switchWriterDatabase(account.uid, oldUid);
        e.clearCreationAssistant();
        co_await e.workerAccountLogin(account.uid, kept);
    } catch (...) {
        // Kept for later because C++ forbids co_await inside a catch handler, and the restoring
        // has to await.
        failure = std::current_exception();
    }
    if (failure) {
        // Half a switch is no login: the previous account comes back on every side.
        co_await restoreAfterFailedLogin(previous, storedRow, account, switchStarted);
        std::rethrow_exception(failure);
    }
    // Reached only after every side has switched, so listeners never hear of a login that is then
    // undone.
    e.onMasterStatus(true);
    e.sendMasterStatus(kept);
    // -1 has all bits set and so covers every section, where the fill methods below send single
    // flags such as 2, 8 or 16.
    e.sendMasterInfo(-1);
}

// Walks the login back in the same order: state, row, setting, writer database, worker. For
// example, if guest 0 fails to sign in as 42 and 42 had no row, row 42 stays without tokens, the
// setting returns to 0, the database is switched from 42 to 0 if that switch had begun, and the
// worker is told of a logout.
QCoro::Task<void> Master::restoreAfterFailedLogin(
    AccountPo previous, std::optional<AccountPo> storedRow, AccountPo failed, bool switchStarted)
{
    MasterEnv &e = env();
    try {
        makeCurrent(previous);
        if (storedRow) {
            dao().createOrUpdate(*storedRow);
        } else {
            // The row stays for the uid, without the login that never took.
            failed.token.clear();
            failed.sToken.clear();
            failed.sRefreshAt = 0;
            dao().createOrUpdate(failed);
        }
        const qint64 previousUid = previous.uid;
        co_await e.setMasterUid(previousUid);
        if (switchStarted) {
            co_await e.switchWriterDatabase(previousUid, failed.uid);
            e.clearCreationAssistant();
        }
        if (previousUid == 0)
            co_await e.workerAccountLogout();
        else
            co_await e.workerAccountLogin(previousUid, false);
    } catch (const std::exception &error) {
        // Logged and not thrown on, so that login can rethrow the failure that started all this.
        CommonLog::logError(QStringLiteral("Master.login: restoring the previous account failed: ")
            + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<void> Master::logout()
{
    MasterEnv &e = env();
    co_await switchLock().lock();
    AsyncMutexGuard locked(switchLock());
    // Both refusals come before the first change, so a refused logout leaves the account as it
    // was.
    if (e.isWriteRoomActive())
        throw AppException(QStringLiteral("您在小黑屋中，无法退出登录"));
    const bool syncing = co_await e.isSyncRunning();
    if (syncing)
        throw AppException(QStringLiteral("正在云同步，请稍后再操作"));
    // Read now, because init below replaces the current account while the database switch and the
    // server call still need the old values.
    const qint64 oldUid = uid();
    const QString oldToken = isUserLogged() ? token() : QString();

    // Has to precede init, which reads this setting to decide whom to load.
    co_await e.setMasterUid(0);
    co_await init();
    co_await e.switchWriterDatabase(0, oldUid);
    e.clearCreationAssistant();
    co_await e.workerAccountLogout();

    e.removeSetting(setting_keys::gestureLock());
    e.removeSetting(setting_keys::authLock());
    e.releaseAmbientSound();

    e.onMasterStatus(false);
    e.sendMasterStatus(false);
    e.sendMasterInfo(-1);
    // The server is told last and without waiting: the local logout is complete whatever it
    // answers.
    if (!oldToken.isEmpty())
        detachLogged(e.serverLogout(oldToken), QStringLiteral("Master.serverLogout"));
}

QCoro::Task<void> Master::invalidToken(InvalidType reason)
{
    MasterEnv &e = env();
    // Without a signed-in token there is nothing to shut down, but the prompt below may still be
    // shown.
    if (isUserLogged()) {
        AccountPo &a = state().account;
        // The token field now holds the name of the reason. The uid stays, so the account remains
        // current and its data stays open.
        a.token = reason.name();
        a.sToken.clear();
        a.sRefreshAt = 0;
        a.vipType = 1;
        save();
        co_await e.workerTokenInvalid();
        e.sendMasterInfo(-1);
        co_await shutdownService();
        // A login the service no longer accepts cannot report the stay later: it is given up.
        try {
            co_await e.giveUpWriteRoom();
        } catch (...) {
            // The forced give-up ends the stay locally whatever the service said; nothing to add.
        }
    }
    if (state().promptRequested)
        co_return;
    state().promptRequested = true;
    // A prompt that failed to show may be requested again.
    auto prompt = [](MasterEnv &env) -> QCoro::Task<void> {
        try {
            co_await env.showTokenInvalid();
        } catch (...) {
            state().promptRequested = false;
            throw;
        }
        state().promptRequested = false;
    };
    // Detached, so the caller does not wait for the prompt to be dismissed. The lambda takes the
    // environment as a parameter because captures would vanish with the lambda while its coroutine
    // is still running.
    detachLogged(prompt(e), QStringLiteral("Master.showTokenInvalid"));
}

void Master::invalidSToken()
{
    AccountPo &a = state().account;
    // Already cleared, so the table is not written again.
    if (a.sToken.isEmpty())
        return;
    a.sToken.clear();
    a.sRefreshAt = 0;
    save();
}

void Master::saveSToken(const QString &sToken)
{
    AccountPo &a = state().account;
    a.sToken = sToken;
    a.sRefreshAt = QDateTime::currentMSecsSinceEpoch();
    save();
}

QCoro::Task<void> Master::refreshSToken()
{
    // Named values only in awaited calls: this compiler mishandles temporaries there.
    const QString current = sToken();
    co_await env().refreshSToken(current);
}

QCoro::Task<void> Master::refreshUserInfo(int sections)
{
    MasterEnv &e = env();
    const quint64 generation = state().generation;
    const UserInfoDto info = co_await e.fetchUserInfo(sections);
    if (state().generation != generation)
        co_return; // the account changed while the answer was on its way
    onFillUserInfo(info, sections);
}

void Master::onFillUserInfo(const UserInfoDto &info, int sections)
{
    MasterEnv &e = env();
    // Saves and announces only if the answer changed something; the requested sections double as
    // the event's flags.
    if (state().account.fillUserInfo(info, e)) {
        save();
        e.sendMasterInfo(sections);
    }
}

QCoro::Task<void> Master::modifyProfile(Profile profile)
{
    // Only fields that differ from the current account are sent, as two lists matched by index. A
    // new name and gender 1 give name, gender and the new name, "1". The reference is used only
    // before the await.
    const AccountPo &a = state().account;
    QStringList targets;
    QStringList values;
    if (profile.name != a.name) {
        targets << QStringLiteral("name");
        values << profile.name;
    }
    if (profile.avatar != a.avatar) {
        targets << QStringLiteral("avatar");
        values << profile.avatar;
    }
    if (profile.gender != a.gender) {
        targets << QStringLiteral("gender");
        values << QString::number(profile.gender);
    }
    if (profile.birthday != a.birthday) {
        targets << QStringLiteral("birthday");
        values << profile.birthday;
    }
    if (targets.isEmpty())
        co_return;
    const quint64 generation = state().generation;
    co_await env().modifyProfile(targets, values);
    // Reached only if the server accepted the change, as a failure throws above; an account that
    // became current meanwhile is left alone.
    if (state().generation == generation)
        onFillProfile(profile);
}

void Master::onFillProfile(const Profile &profile)
{
    if (state().account.fillProfile(profile)) {
        save();
        env().sendMasterInfo(2);
    }
}

void Master::onFillMember(const Member &member)
{
    if (state().account.fillMember(member, env())) {
        save();
        env().sendMasterInfo(8);
    }
}

void Master::onFillWallet(const Wallet &wallet)
{
    if (state().account.fillWallet(wallet)) {
        save();
        env().sendMasterInfo(16);
    }
}

void Master::updateLing(qint64 value)
{
    state().account.updateLing(value, env());
    save();
}

QCoro::Task<void> Master::shutdownService()
{
    MasterEnv &e = env();
    e.closePushLink();
    // Also awaited by invalidToken, which must reach its remaining steps, so a failure ends here.
    try {
        co_await e.endSpellingGame();
    } catch (...) {
        // Leaving the account goes on whether or not the race could be ended.
    }
}

AccountPo Master::account()
{
    return state().account;
}

bool Master::isAloneMode()
{
    return state().account.uid == 0;
}

bool Master::isUserMode()
{
    return state().account.uid > 0;
}

bool Master::isUserLogged()
{
    // Judged by the token's text and not by the uid, so an account can be in user mode and still
    // not be signed in.
    return AccountPo::isSignedInToken(state().account.token);
}

bool Master::isUserUnLogged()
{
    return !isUserLogged();
}

qint64 Master::uid()
{
    return state().account.uid;
}

qint64 Master::loggedUid()
{
    // Reads the stored setting, whereas uid() reads the state; the two can differ while
    // saveAccount is still writing.
    return env().masterUid().value_or(0);
}

QString Master::token()
{
    return state().account.token;
}

QString Master::sToken()
{
    return state().account.sToken;
}

qint64 Master::sRefreshAt()
{
    return state().account.sRefreshAt;
}

QString Master::name()
{
    return state().account.name;
}

QString Master::phone()
{
    return state().account.phone;
}

QString Master::birthday()
{
    return state().account.birthday;
}

QString Master::qq()
{
    return state().account.qq;
}

QString Master::wx()
{
    return state().account.wx;
}

QString Master::wb()
{
    return state().account.wb;
}

QString Master::channel()
{
    return state().account.channel;
}

VipType Master::vipType()
{
    return VipType::fromLevel(state().account.vipType);
}

qint64 Master::vipTypeValue()
{
    return state().account.vipType;
}

qint64 Master::vipExpiredAt()
{
    return state().account.expiredAt;
}

qint64 Master::ling()
{
    return state().account.ling;
}

QString Master::author()
{
    const QString &n = state().account.name;
    return n.isEmpty() ? QStringLiteral("佚名") : n;
}

Profile Master::profile()
{
    const AccountPo &a = state().account;
    Profile p;
    p.registerTime = a.registerTime;
    p.name = a.name;
    p.avatar = a.avatar;
    p.gender = a.gender;
    p.birthday = a.birthday;
    return p;
}

Member Master::member()
{
    return state().account.member();
}

Wallet Master::wallet()
{
    Wallet w;
    w.ling = state().account.ling;
    return w;
}

qint64 Master::cloudSize()
{
    // The level's base plus 100 MB for each unit of the account's cloudSize, in bytes. A base of
    // 200 with 3 units gives 500 * 1048576 = 524288000.
    return (vipType().cloudBaseMb() + 100 * state().account.cloudSize) * 1048576;
}

qint64 Master::sulCloudSize()
{
    return state().account.cloudSize;
}

qint64 Master::historyCount()
{
    return vipType().historyBase() + state().account.historyCount;
}

bool Master::hasVoiceReading()
{
    // Granted either by level 2 and above or by the account's own entry for this feature;
    // hasAmbientSound follows the same rule.
    return vipType().level() >= 2 || state().account.voiceReadingType >= 1;
}

bool Master::hasAmbientSound()
{
    return vipType().level() >= 2 || state().account.ambientSoundType >= 1;
}

QString Master::modeName()
{
    // The guest is tested first, so the offline text is left for accounts with a uid but no valid
    // login. A signed-in user gets an empty text.
    if (isAloneMode())
        return QStringLiteral("单机模式");
    if (isUserUnLogged())
        return QStringLiteral("离线模式");
    return {};
}
