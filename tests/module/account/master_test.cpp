/*
 * Tests Master, which holds the current account, against a real account database and a FakeEnv
 * that takes the place of the rest of the program. The usual path is to write a row, name its uid
 * in storedUid, let Master::init make it current, run one operation and compare the record, the
 * row and what the environment was asked to do. Master and UserDatabase are reached through static
 * calls, so the fixture sets both up before a test and detaches them after it. Some writes finish
 * after init has returned, and tests that depend on them wait for the result.
 */
#include "data/database/index/element_name_index.h"
#include "data/database/user/account_dao.h"
#include "data/database/user/user_database.h"
#include "entity/dto/user_info_dto.h"
#include "module/account/executor/master_executor.h"
#include "module/account/master.h"
#include "module/account/master_api_account.h"
#include "module/account/master_env.h"
#include "module/processor/handler/master_value_handler.h"
#include "testkit/case_name.h"
#include "testkit/temp_home.h"
#include "testkit/wait.h"
#include "util/app_exception.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QHash>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Opening the database must not change the account under test, so the effects of an upgrade are
// dropped: storedUid changes only through the tests and Master.
class NoUpgradeEffects : public UserDatabaseEffects
{
public:
    void forceGuestStart() override { }
    void scheduleArchiveReset(int) override { }
    void removeSetting(const QString &) override { }
};

// Records what Master asks for and answers from fields the tests set. Steps whose order is checked
// share the one list calls; events for the pages go to infos and statuses, so a comparison of
// calls does not tell when those were sent.
class FakeEnv : public MasterEnv
{
public:
    // Empty means that nothing was ever stored, the state of a first start; 0 is a stored guest.
    std::optional<qint64> storedUid;
    QStringList removed;
    QStringList calls;
    QList<int> infos;
    QList<bool> statuses;
    QStringList prompts;
    bool guestDataKept = false;
    // Names the one uid whose switch fails. An empty optional equals no uid, and with 8 set the
    // way back to 0 still works.
    std::optional<qint64> failSwitchTo;
    std::optional<qint64> failWorkerFor;
    bool slowWorker = false;
    bool writeRoomActive = false;
    bool syncRunning = false;
    std::optional<qint64> earliestChapter;
    UserInfoDto userInfo;
    QStringList profileTargets;
    QStringList profileValues;
    QString loggedOutToken;

    QString memberSecret() const override { return QStringLiteral("secret"); }
    void reconnectPush() override { calls << "reconnectPush"; }
    void showPrompt(const QString &title, const QString &text) override { prompts << title + text; }
    void sendMasterInfo(int flags) override { infos << flags; }

    std::optional<qint64> masterUid() const override { return storedUid; }
    QCoro::Task<void> setMasterUid(qint64 uid) override
    {
        storedUid = uid;
        co_return;
    }
    void removeSetting(const QString &key) override { removed << key; }
    QCoro::Task<bool> switchWriterDatabase(qint64 uid, qint64 previousUid) override
    {
        calls << QStringLiteral("switch %1<-%2").arg(uid).arg(previousUid);
        if (failSwitchTo == uid)
            throw AppException(QStringLiteral("磁盘已满"));
        // Only a move away from the guest can keep guest data: with guestDataKept set, a switch
        // from 0 answers true and one from 33 false.
        co_return guestDataKept &&previousUid == 0;
    }
    std::optional<qint64> earliestChapterCreatedAt() override { return earliestChapter; }
    void clearCreationAssistant() override { calls << "clearAssistant"; }
    QCoro::Task<void> workerAccountLogin(qint64 uid, bool kept) override
    {
        calls << QStringLiteral("workerLogin %1 %2").arg(uid).arg(kept);
        // The pause opens a gap between the entries workerLogin and workerLoggedIn, in which a
        // second login would show up if it did not wait its turn.
        if (slowWorker) {
            // The worker answers on a later turn of the event loop.
            QTimer later;
            later.setSingleShot(true);
            later.start(0);
            co_await qCoro(&later, &QTimer::timeout);
            calls << QStringLiteral("workerLoggedIn %1").arg(uid);
        }
        if (failWorkerFor == uid)
            throw AppException(QStringLiteral("后台线程无响应"));
    }
    QCoro::Task<void> workerAccountLogout() override
    {
        calls << "workerLogout";
        co_return;
    }
    QCoro::Task<void> workerTokenInvalid() override
    {
        calls << "workerTokenInvalid";
        co_return;
    }
    void onMasterStatus(bool loggedIn) override
    {
        calls << QStringLiteral("onMasterStatus %1").arg(loggedIn);
    }
    // Goes up before the dialog first waits and down when it closes, so 1 after invalidToken means
    // that Master did not wait for the closing.
    int dialogsOpen = 0;
    // The dialog stays open until the event loop runs again.
    QCoro::Task<void> showTokenInvalid() override
    {
        calls << "showTokenInvalid:" + Master::token();
        ++dialogsOpen;
        QTimer closer;
        closer.setSingleShot(true);
        closer.start(0);
        co_await qCoro(&closer, &QTimer::timeout);
        --dialogsOpen;
    }
    void sendMasterStatus(bool hasGuestData) override { statuses << hasGuestData; }
    bool isWriteRoomActive() override { return writeRoomActive; }
    QCoro::Task<bool> isSyncRunning() override { co_return syncRunning; }
    void releaseAmbientSound() override { calls << "releaseAmbient"; }
    void closePushLink() override { calls << "closePush"; }
    QCoro::Task<void> endSpellingGame() override
    {
        calls << "endRace";
        co_return;
    }
    QCoro::Task<void> giveUpWriteRoom() override
    {
        calls << "giveUpRoom";
        // Thrown after the entry is made: invalidToken must carry on when leaving the room fails.
        throw AppException(QStringLiteral("房间已结束"));
        // Never reached, but it makes the body a coroutine, so the exception arrives where the
        // task is awaited and not at the call.
        co_return;
    }
    QCoro::Task<void> serverLogout(const QString &token) override
    {
        loggedOutToken = token;
        co_return;
    }
    QCoro::Task<UserInfoDto> fetchUserInfo(int sections) override
    {
        calls << QStringLiteral("fetch %1").arg(sections);
        co_return userInfo;
    }
    QCoro::Task<void> refreshSToken(const QString &sToken) override
    {
        calls << "refreshSToken";
        co_return;
    }
    QCoro::Task<void> modifyProfile(const QStringList &targets, const QStringList &values) override
    {
        profileTargets = targets;
        profileValues = values;
        co_return;
    }
};

// A complete signed-in account: 60 characters of token are above the limit of 50, the register
// time is set so that init has nothing to fill in, and level 2 is VipType::advance.
AccountPo signedIn(qint64 uid)
{
    AccountPo a;
    a.uid = uid;
    a.token = QString(60, QLatin1Char('T'));
    a.sToken = QStringLiteral("short");
    a.name = QStringLiteral("墨客");
    a.registerTime = 1600000000000;
    a.vipType = 2;
    return a;
}

class MasterTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        UserDatabase::init(home(), upgrades);
        Master::setEnv(&env);
    }
    void TearDown() override
    {
        // Gives pending writes and dialogs a chance to finish while the database is open and env
        // is still attached, so this has to come before the two calls below.
        QCoreApplication::processEvents();
        UserDatabase::closeDb();
        // env dies with the fixture, and the pointer given to Master would outlive it.
        Master::setEnv(nullptr);
    }

    AccountDao &dao() { return UserDatabase::instance().accountDao(); }

    NoUpgradeEffects upgrades;
    FakeEnv env;
};

} // namespace

TEST_F(MasterTest, FirstStartCreatesTheGuest)
{
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    waitFor(Master::init());
    EXPECT_TRUE(Master::isAloneMode());
    EXPECT_EQ(Master::modeName(), QStringLiteral("单机模式"));
    ASSERT_TRUE(waitUntil([&] { return env.storedUid.has_value(); }));
    EXPECT_EQ(env.storedUid, 0);
    const auto row = dao().getByUid(0);
    ASSERT_TRUE(row.has_value());
    EXPECT_GE(row->registerTime, before);
    EXPECT_EQ(Master::loggedUid(), 0);
}

TEST_F(MasterTest, StoredUidWithoutRowFallsBackToTheGuestInMemory)
{
    // No row exists for 77. Master runs as the guest, yet writes neither the setting nor a guest
    // row, so the stored uid is not lost and loggedUid still answers 77.
    env.storedUid = 77;
    waitFor(Master::init());
    EXPECT_EQ(Master::uid(), 0);
    EXPECT_EQ(env.storedUid, 77);
    EXPECT_FALSE(dao().getByUid(0).has_value());
    EXPECT_EQ(Master::loggedUid(), 77);
}

TEST_F(MasterTest, MissingRegisterTimeIsFilledFromTheOldestChapter)
{
    AccountPo user = signedIn(5);
    // 0 counts as missing. init returns with the record still at 0; the time of the oldest chapter
    // then reaches both the row and the record in use.
    user.registerTime = 0;
    dao().createOrUpdate(user);
    env.storedUid = 5;
    env.earliestChapter = 1500000000123;
    waitFor(Master::init());
    EXPECT_EQ(Master::account().registerTime, 0);
    ASSERT_TRUE(waitUntil([&] { return dao().getByUid(5)->registerTime != 0; }));
    EXPECT_EQ(dao().getByUid(5)->registerTime, 1500000000123);
    EXPECT_EQ(Master::account().registerTime, 1500000000123);
}

TEST_F(MasterTest, ModesFollowUidAndTokenLength)
{
    struct Case
    {
        qint64 uid;
        int tokenLength;
        bool alone, user, logged;
        const char *mode;
    };
    // A token counts as a login from 51 characters on, whatever the uid is, while uid 0 alone
    // decides the alone mode. The last row combines both: the guest with 60 characters is alone
    // and logged at once. A logged-in user has an empty mode name.
    const Case cases[] = {
        {0, 0, true, false, false, "单机模式"},
        {9, 0, false, true, false, "离线模式"},
        {9, 50, false, true, false, "离线模式"},
        {9, 51, false, true, true, ""},
        {0, 60, true, false, true, "单机模式"},
    };
    for (const Case &c : cases) {
        AccountPo a;
        a.uid = c.uid;
        a.token = QString(c.tokenLength, QLatin1Char('x'));
        dao().createOrUpdate(a);
        env.storedUid = c.uid;
        waitFor(Master::init());
        EXPECT_EQ(Master::isAloneMode(), c.alone) << c.uid << "/" << c.tokenLength;
        EXPECT_EQ(Master::isUserMode(), c.user) << c.uid << "/" << c.tokenLength;
        EXPECT_EQ(Master::isUserLogged(), c.logged) << c.uid << "/" << c.tokenLength;
        EXPECT_EQ(Master::isUserUnLogged(), !c.logged);
        EXPECT_EQ(Master::modeName(), QString::fromUtf8(c.mode));
    }
}

// A switch that fails half-way leaves the previous account current on every side: the record, the
// stored uid, the writer database and the worker; no page hears of a login.
TEST_F(MasterTest, ALoginWhoseWriterSwitchFailsLeavesTheGuest)
{
    waitFor(Master::init());
    ASSERT_TRUE(waitUntil([&] { return env.storedUid.has_value(); }));
    env.calls.clear();
    env.failSwitchTo = 8;
    // The first switch throws before the assistant and the worker are reached, so their entries in
    // the list below belong to the way back. The way back to the guest ends with workerLogout, as
    // a normal sign-out does, and not with a worker login for uid 0.
    EXPECT_THROW(waitFor(Master::login(signedIn(8))), AppException);
    EXPECT_EQ(Master::uid(), 0);
    EXPECT_FALSE(Master::isUserLogged());
    EXPECT_EQ(env.storedUid, 0);
    // The failed switch may have closed the guest's database already: it is switched back.
    EXPECT_EQ(env.calls,
        (QStringList {QStringLiteral("switch 8<-0"), QStringLiteral("switch 0<-8"),
            QStringLiteral("clearAssistant"), QStringLiteral("workerLogout")}));
    EXPECT_TRUE(env.statuses.isEmpty());
    EXPECT_TRUE(env.infos.isEmpty());
    // Account 8 had no row before the login. What stays is a row without its tokens, so a later
    // start with uid 8 would be offline.
    const auto row = dao().getByUid(8);
    ASSERT_TRUE(row.has_value());
    EXPECT_TRUE(row->token.isEmpty()) << "no login token is kept for a login that never took";
    EXPECT_TRUE(row->sToken.isEmpty());
}

TEST_F(MasterTest, ALoginWhoseWorkerFailsSwitchesTheDatabaseBack)
{
    AccountPo offline = signedIn(6);
    offline.token = QStringLiteral("expired");
    dao().createOrUpdate(offline);
    env.storedUid = 6;
    waitFor(Master::init());
    // The failure stays set, so the worker call on the way back fails as well; the old record and
    // row have to come back all the same.
    env.failWorkerFor = 6;
    AccountPo again = signedIn(6);
    again.name = QStringLiteral("新名字");
    EXPECT_THROW(waitFor(Master::login(again)), AppException);
    EXPECT_EQ(Master::uid(), 6);
    EXPECT_EQ(Master::token(), QStringLiteral("expired"));
    EXPECT_EQ(env.storedUid, 6);
    EXPECT_EQ(env.calls,
        (QStringList {QStringLiteral("switch 6<-6"), QStringLiteral("clearAssistant"),
            QStringLiteral("workerLogin 6 0"), QStringLiteral("switch 6<-6"),
            QStringLiteral("clearAssistant"), QStringLiteral("workerLogin 6 0")}));
    EXPECT_EQ(dao().getByUid(6), offline) << "the stored row is the one before the login";
    EXPECT_TRUE(env.statuses.isEmpty());
}

TEST_F(MasterTest, TwoLoginsAtOnceRunOneAfterTheOther)
{
    waitFor(Master::init());
    ASSERT_TRUE(waitUntil([&] { return env.storedUid.has_value(); }));
    env.calls.clear();
    env.slowWorker = true;
    // QCoro tasks start when they are called, so both logins are under way before either is waited
    // for.
    auto first = Master::login(signedIn(8));
    auto second = Master::login(signedIn(9));
    // Although awaited first, the second login finishes after the first. Its entry switch 9<-8
    // shows that it starts from the account the first one left, and it stands behind
    // workerLoggedIn 8 in spite of the pause.
    waitFor(std::move(second));
    waitFor(std::move(first));
    EXPECT_EQ(env.calls,
        (QStringList {QStringLiteral("switch 8<-0"), QStringLiteral("clearAssistant"),
            QStringLiteral("workerLogin 8 0"), QStringLiteral("workerLoggedIn 8"),
            QStringLiteral("onMasterStatus 1"), QStringLiteral("switch 9<-8"),
            QStringLiteral("clearAssistant"), QStringLiteral("workerLogin 9 0"),
            QStringLiteral("workerLoggedIn 9"), QStringLiteral("onMasterStatus 1")}));
    EXPECT_EQ(Master::uid(), 9);
    EXPECT_EQ(env.storedUid, 9);
}

TEST(VipTypeTest, LevelsAndWhatTheyInclude)
{
    struct Case
    {
        qint64 number;
        VipType type;
        int level;
        qint64 cloud, devices, history;
        const char *label;
    };
    // Numbers outside the known levels, 0 and 7 here, become free instead of failing.
    const Case cases[] = {
        {1, VipType::free, 1, 100, 2, 5, "普通会员"},
        {0, VipType::free, 1, 100, 2, 5, "普通会员"},
        {7, VipType::free, 1, 100, 2, 5, "普通会员"},
        {2, VipType::advance, 2, 1024, 5, 20, "高级会员"},
        {3, VipType::profession, 3, 10240, 10, 50, "专业会员"},
    };
    for (const Case &c : cases) {
        const VipType t = VipType::fromLevel(c.number);
        EXPECT_EQ(t, c.type) << c.number;
        EXPECT_EQ(t.level(), c.level);
        EXPECT_EQ(t.cloudBaseMb(), c.cloud);
        EXPECT_EQ(t.deviceBase(), c.devices);
        EXPECT_EQ(t.historyBase(), c.history);
        EXPECT_EQ(t.label(), QString::fromUtf8(c.label));
    }
    EXPECT_TRUE(VipType(VipType::free) < VipType(VipType::advance));
    EXPECT_TRUE(VipType(VipType::advance) >= VipType(VipType::advance));
    EXPECT_FALSE(VipType(VipType::profession) > VipType(VipType::profession));
    EXPECT_TRUE(VipType(VipType::free) <= VipType(VipType::free));
}

TEST_F(MasterTest, QuotasAddTheExtraUnitsToTheLevel)
{
    struct Case
    {
        qint64 vipType, cloudUnits, historyExtra, voice, ambient;
        qint64 bytes, history;
        bool voiceReading, ambientSound;
    };
    // A unit of cloud size adds 100 MB to the level: level 1 with 2 units gives 100 + 200 MB, in
    // bytes. The extra history counts one by one, so level 2 with 3 gives 20 + 3 = 23. Voice
    // reading and ambient sound come with levels 2 and 3; at level 1 each is opened by its own
    // type, without opening the other.
    const Case cases[] = {
        {1, 2, 0, 0, 0, (100 + 200) * 1048576LL, 5, false, false},
        {2, 0, 3, 0, 0, 1024 * 1048576LL, 23, true, true},
        {3, 1, 1, 0, 0, (10240 + 100) * 1048576LL, 51, true, true},
        {1, 0, 0, 1, 0, 100 * 1048576LL, 5, true, false},
        {1, 0, 0, 0, 1, 100 * 1048576LL, 5, false, true},
    };
    for (const Case &c : cases) {
        AccountPo a = signedIn(4);
        a.vipType = c.vipType;
        a.cloudSize = c.cloudUnits;
        a.historyCount = c.historyExtra;
        a.voiceReadingType = c.voice;
        a.ambientSoundType = c.ambient;
        dao().createOrUpdate(a);
        env.storedUid = 4;
        waitFor(Master::init());
        EXPECT_EQ(Master::cloudSize(), c.bytes);
        EXPECT_EQ(Master::historyCount(), c.history);
        EXPECT_EQ(Master::hasVoiceReading(), c.voiceReading);
        EXPECT_EQ(Master::hasAmbientSound(), c.ambientSound);
    }
}

struct LoginCase
{
    const char *name;
    qint64 fromUid;
    bool guestHasData;
    bool expectedKept;
};

class MasterLoginTest
    : public MasterTest
    , public ::testing::WithParamInterface<LoginCase>
{
};

TEST_P(MasterLoginTest, LoginSwitchesStoresTellsTheWorkerThenAnnounces)
{
    const LoginCase c = GetParam();
    if (c.fromUid != 0)
        dao().createOrUpdate(signedIn(c.fromUid));
    env.storedUid = c.fromUid;
    waitFor(Master::init());
    env.guestDataKept = c.guestHasData;

    waitFor(Master::login(signedIn(12)));
    EXPECT_EQ(Master::uid(), 12);
    EXPECT_TRUE(Master::isUserLogged());
    EXPECT_EQ(env.storedUid, 12);
    EXPECT_EQ(dao().getByUid(12)->name, QStringLiteral("墨客"));
    // A bool put into the text with arg becomes 1 or 0. The worker hears of the account only after
    // the switch of the database, and onMasterStatus comes last.
    EXPECT_EQ(env.calls,
        (QStringList {QStringLiteral("switch 12<-%1").arg(c.fromUid), "clearAssistant",
            QStringLiteral("workerLogin 12 %1").arg(c.expectedKept), "onMasterStatus 1"}));
    EXPECT_EQ(env.statuses, QList<bool> {c.expectedKept});
    EXPECT_EQ(env.infos, QList<int> {-1});
}

INSTANTIATE_TEST_SUITE_P(From, MasterLoginTest,
    ::testing::Values(LoginCase {"GuestWithDataKeepsIt", 0, true, true},
        LoginCase {"GuestWithoutData", 0, false, false}, LoginCase {"FromAnotherAccount", 33, true, false}),
    testkit::CaseName());

TEST_F(MasterTest, LogoutIsRefusedInTheWriteRoomOrWhileSyncing)
{
    dao().createOrUpdate(signedIn(12));
    env.storedUid = 12;
    waitFor(Master::init());
    struct Case
    {
        bool room, sync;
        const char *message;
    };
    for (const Case &c :
        {Case {true, false, "您在小黑屋中，无法退出登录"}, Case {false, true, "正在云同步，请稍后再操作"}}) {
        env.writeRoomActive = c.room;
        env.syncRunning = c.sync;
        try {
            waitFor(Master::logout());
            ADD_FAILURE() << "logout went through";
        } catch (const AppException &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(Master::uid(), 12);
        EXPECT_EQ(env.storedUid, 12);
        // Starting with a stored account makes no entry in calls, so an empty list means that the
        // refusal came before the first step of the sign-out.
        EXPECT_TRUE(env.calls.isEmpty());
    }
}

TEST_F(MasterTest, LogoutReturnsToTheGuestAndSignsOutOnTheServer)
{
    AccountPo guest;
    guest.guest();
    // Marks the stored guest row: ling is 3 after the logout only if Master reads the row and does
    // not make up a new guest.
    guest.ling = 3;
    dao().createOrUpdate(guest);
    dao().createOrUpdate(signedIn(12));
    env.storedUid = 12;
    waitFor(Master::init());

    waitFor(Master::logout());
    EXPECT_EQ(Master::uid(), 0);
    EXPECT_EQ(Master::ling(), 3);
    EXPECT_EQ(env.storedUid, 0);
    EXPECT_EQ(env.calls,
        (QStringList {
            "switch 0<-12", "clearAssistant", "workerLogout", "releaseAmbient", "onMasterStatus 0"}));
    EXPECT_EQ(env.removed, (QStringList {"gesture_lock", "auth_lock"}));
    EXPECT_EQ(env.statuses, QList<bool> {false});
    EXPECT_EQ(env.infos, QList<int> {-1});
    // The token of account 12 goes to the server although the guest is current when logout ends,
    // so it has to be taken before the record changes.
    EXPECT_EQ(env.loggedOutToken, QString(60, QLatin1Char('T')));
    ASSERT_TRUE(dao().getByUid(12).has_value()); // the row stays
}

TEST_F(MasterTest, TwoInvalidLoginsChangeTheRecordOnceAndShowOneDialog)
{
    AccountPo user = signedIn(12);
    user.vipType = 3;
    dao().createOrUpdate(user);
    env.storedUid = 12;
    waitFor(Master::init());

    // The first report replaces the token by the name of its type. That name has 14 characters,
    // below the limit of 50, so the account is offline from then on and the second report finds no
    // login to end: the stored type stays userLoginLimit.
    waitFor(Master::invalidToken(InvalidType::userLoginLimit));
    ASSERT_EQ(env.dialogsOpen, 1);
    waitFor(Master::invalidToken(InvalidType::expired));

    const AccountPo stored = *dao().getByUid(12);
    EXPECT_EQ(stored.token, QStringLiteral("userLoginLimit"));
    EXPECT_EQ(stored.sToken, QString());
    EXPECT_EQ(stored.vipType, 1);
    EXPECT_EQ(Master::modeName(), QStringLiteral("离线模式"));
    EXPECT_EQ(InvalidType::parse(Master::token()), InvalidType::userLoginLimit);
    EXPECT_EQ(env.calls.count("workerTokenInvalid"), 1);
    EXPECT_EQ(env.calls.count("closePush"), 1);
    EXPECT_EQ(env.calls.count("giveUpRoom"), 1);
    EXPECT_EQ(env.calls.filter("showTokenInvalid").size(), 1);
    EXPECT_EQ(env.infos, QList<int> {-1});

    // Once the dialog has closed, a later report shows it again.
    ASSERT_TRUE(waitUntil([&] { return env.dialogsOpen == 0; }));
    waitFor(Master::invalidToken(InvalidType::expired));
    EXPECT_EQ(env.calls.filter("showTokenInvalid").size(), 2);
    // The third report shows the dialog again, but the worker is not told a second time.
    EXPECT_EQ(env.calls.count("workerTokenInvalid"), 1);
    ASSERT_TRUE(waitUntil([&] { return env.dialogsOpen == 0; }));
}

TEST_F(MasterTest, QuittingClosesTheAccountServicesButKeepsTheWriteRoom)
{
    dao().createOrUpdate(signedIn(12));
    env.storedUid = 12;
    waitFor(Master::init());

    // Quitting shares closePush with the handling of an invalid token but must not reach
    // giveUpRoom.
    waitFor(Master::shutdownService());

    EXPECT_EQ(env.calls.count("closePush"), 1);
    EXPECT_EQ(env.calls.count("endRace"), 1);
    EXPECT_EQ(env.calls.count("giveUpRoom"), 0) << "a program that quits pauses the stay";
}

TEST_F(MasterTest, ShortTokenIsForgottenAndStored)
{
    dao().createOrUpdate(signedIn(12));
    env.storedUid = 12;
    waitFor(Master::init());
    // Both calls write the row before they return, so nothing is awaited here. The refresh time
    // goes back to 0 with the token and is set again when a new one is saved.
    Master::invalidSToken();
    EXPECT_EQ(dao().getByUid(12)->sToken, QString());
    EXPECT_EQ(dao().getByUid(12)->sRefreshAt, 0);
    Master::saveSToken(QStringLiteral("fresh"));
    EXPECT_EQ(dao().getByUid(12)->sToken, QStringLiteral("fresh"));
    EXPECT_GT(Master::sRefreshAt(), 0);
}

TEST_F(MasterTest, RefreshUserInfoSavesAndAnnouncesOnlyChanges)
{
    dao().createOrUpdate(signedIn(12));
    env.storedUid = 12;
    waitFor(Master::init());

    // Equals the ling signedIn leaves in the row, so the answer changes nothing and no event goes
    // out.
    env.userInfo.wallet = Wallet {0};
    waitFor(Master::refreshUserInfo(16));
    EXPECT_TRUE(env.infos.isEmpty());

    env.userInfo.wallet = Wallet {250};
    env.userInfo.profile = Profile {std::nullopt, QStringLiteral("新笔名"), QString(), 0, QString()};
    // The event carries the number that was asked for, 18, and the answer has replaced both the
    // ling and the name.
    waitFor(Master::refreshUserInfo(18));
    EXPECT_EQ(env.infos, QList<int> {18});
    EXPECT_EQ(dao().getByUid(12)->ling, 250);
    EXPECT_EQ(Master::author(), QStringLiteral("新笔名"));
}

TEST_F(MasterTest, ShortTokenAnswerOfTheClientStoresTokenAndPushAddress)
{
    dao().createOrUpdate(signedIn(12));
    env.storedUid = 12;
    waitFor(Master::init());
    MasterApiAccount client;

    UserInfoDto first;
    first.basic = Basic {QStringLiteral("s-1"), QStringLiteral("push.local:1883")};
    first.wallet = Wallet {70};
    waitFor(client.fillUserInfo(first));
    std::optional<AccountPo> stored = dao().getByUid(12);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->sToken, QStringLiteral("s-1"));
    EXPECT_GT(stored->sRefreshAt, 0);
    EXPECT_EQ(stored->channel, QStringLiteral("push.local:1883"));
    EXPECT_EQ(stored->ling, 70);
    EXPECT_EQ(Master::channel(), QStringLiteral("push.local:1883"));
    EXPECT_EQ(env.infos, QList<int> {1});
    EXPECT_FALSE(env.calls.contains("reconnectPush")); // there was no address before

    UserInfoDto moved;
    // Only the port changes, from 1883 to 1884. The push link is reconnected when a known address
    // is replaced, not when the first one arrives.
    moved.basic = Basic {QStringLiteral("s-2"), QStringLiteral("push.local:1884")};
    waitFor(client.fillUserInfo(moved));
    EXPECT_EQ(dao().getByUid(12)->channel, QStringLiteral("push.local:1884"));
    EXPECT_EQ(Master::sToken(), QStringLiteral("s-2"));
    EXPECT_EQ(env.calls.count("reconnectPush"), 1);

    // An answer still on its way when the account signs out is not given to the guest.
    AccountPo guest;
    guest.guest();
    dao().createOrUpdate(guest);
    waitFor(Master::logout());
    // The late answer was meant for account 12, but uid 0 is current by now. Taking it would give
    // the guest a short token and a push address, in the record and in the row made above.
    waitFor(client.fillUserInfo(moved));
    EXPECT_TRUE(Master::sToken().isEmpty());
    EXPECT_TRUE(Master::channel().isEmpty());
    ASSERT_TRUE(dao().getByUid(0));
    EXPECT_TRUE(dao().getByUid(0)->sToken.isEmpty());
}

TEST_F(MasterTest, ModifyProfileSendsOnlyTheChangedFields)
{
    dao().createOrUpdate(signedIn(12));
    env.storedUid = 12;
    waitFor(Master::init());

    // These are the values Master holds; modifyProfile compares against them and sends no request
    // when nothing differs.
    Profile same = Master::profile();
    waitFor(Master::modifyProfile(same));
    EXPECT_TRUE(env.profileTargets.isEmpty());
    EXPECT_TRUE(env.infos.isEmpty());

    Profile changed = same;
    // Birthday is set before name, but the request lists name first: the order is that of
    // modifyProfile. Targets and values belong together by index.
    changed.birthday = QStringLiteral("1990-01-01");
    changed.name = QStringLiteral("新名");
    waitFor(Master::modifyProfile(changed));
    EXPECT_EQ(env.profileTargets, (QStringList {"name", "birthday"}));
    EXPECT_EQ(env.profileValues, (QStringList {"新名", "1990-01-01"}));
    EXPECT_EQ(env.infos, QList<int> {2});
    EXPECT_EQ(dao().getByUid(12)->birthday, QStringLiteral("1990-01-01"));
}

TEST_F(MasterTest, HandlerAnswersTheWorker)
{
    AccountPo user = signedIn(12);
    user.cloudSize = 2;
    dao().createOrUpdate(user);
    env.storedUid = 12;
    waitFor(Master::init());
    MasterValueHandler handler;
    const auto handle = [&handler](const char *function) {
        return waitFor(handler.execute(QString::fromLatin1(function), nlohmann::ordered_json::array()));
    };
    EXPECT_EQ(handle("uid"), 12);
    EXPECT_EQ(handle("isUserLogged"), true);
    EXPECT_EQ(handle("vipTypeValue"), 2);
    EXPECT_EQ(handle("vipType"), "advance");
    // The extra units and the total are two questions: sulCloudSize gives the 2 units as stored,
    // cloudSize the sum of 1024 MB for level 2 and 2 x 100 MB, in bytes.
    EXPECT_EQ(handle("sulCloudSize"), 2);
    EXPECT_EQ(handle("cloudSize"), (1024 + 200) * 1048576LL);
    try {
        handle("steal");
        ADD_FAILURE();
    } catch (const AppException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Master处理器未找到steal方法"));
    }
}

TEST_F(MasterTest, ExecutorSwitchesTheWorkerIndexAndTheSyncUser)
{
    QList<qint64> resets;
    int shutdowns = 0;
    MasterExecutor executor([&](qint64 uid) { resets << uid; }, [&] { ++shutdowns; });
    // ElementNameIndex is reached through static calls, so the executor swaps the index for the
    // whole process, and the close at the end keeps it from reaching the next test.
    ElementNameIndex::connect(home(), 0);
    waitFor(executor.execute("onAccountLogin", nlohmann::ordered_json::array({12, true})));
    EXPECT_EQ(ElementNameIndex::indexes().uid(), 12);
    waitFor(executor.execute("onAccountLogout", nlohmann::ordered_json::array()));
    EXPECT_EQ(ElementNameIndex::indexes().uid(), 0);
    waitFor(executor.execute("onTokenInvalid", nlohmann::ordered_json::array()));
    // Login hands on the new uid and logout hands on 0. onTokenInvalid adds no entry, and the
    // three events together run the shutdown callback once.
    EXPECT_EQ(resets, (QList<qint64> {12, 0}));
    EXPECT_EQ(shutdowns, 1);
    try {
        waitFor(executor.execute("wipe", {}));
        ADD_FAILURE();
    } catch (const AppException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("MasterExecutor执行器未找到wipe方法"));
    }
    ElementNameIndex::close();
}
