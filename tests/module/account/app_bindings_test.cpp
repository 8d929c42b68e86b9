/*
 * Runs Master together with the real AppMasterEnv, account database and writer database, so the
 * wiring between them is what is tested; the hooks into the rest of the program get inert answers.
 * In each test the databases are opened first, then Master gets the environment, and Master::init
 * comes last, because it already reads the account table and the setting. After a step the tests
 * compare the places that must name the same account: the "MasterUid" setting, the uid of the open
 * writer database and Master itself.
 */
#include "data/database/sqlite/sqlite_database.h"
#include "data/database/user/account_dao.h"
#include "data/database/writer/writer_database_ui.h"
#include "module/account/app_master_env.h"
#include "module/account/app_user_database_effects.h"
#include "module/account/master.h"
#include "testkit/services/inert_hooks.h"
#include "testkit/services/services_test.h"
#include "testkit/wait.h"
#include "tool/event/events.h"
#include "tool/storage/local_value_storage.h"
#include "util/app_exception.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class AppBindingsTest : public ServicesTest
{
};

} // namespace

// An account file from version 3 sends every account back to the guest, and the filing marks of
// the write records are reset afterwards.
TEST_F(AppBindingsTest, OldAccountFileStartsAsTheGuestAndRefilesTheDays)
{
    // Without the upgrade this setting would start account 12, whose row is put in the old file
    // below; the 0 expected later comes from opening that file.
    waitFor(kv().setInt(QStringLiteral("MasterUid"), 12));
    WriterDatabaseUi::init(home(), 0);
    WriterDatabaseUi::db().database().exec(QStringLiteral(
        "INSERT INTO `write_record` VALUES (1, 100, 'dev', 'w/1', 1), (2, 200, 'dev', 'w/2', 1)"));

    QDir().mkpath(path(QStringLiteral("db")));
    {
        SqliteOpenOptions options;
        options.wal = false;
        // The block ends this connection before UserDatabase::init opens the same file.
        SqliteDatabase old(path(QStringLiteral("db/user_database.db")), options);
        old.exec(QStringLiteral(
            "CREATE TABLE `account` (`uid` INTEGER NOT NULL, `token` TEXT NOT NULL, `registerTime` INTEGER "
            "NOT "
            "NULL, `name` TEXT NOT NULL, `avatar` TEXT NOT NULL, `gender` INTEGER NOT NULL, `birthday` TEXT "
            "NOT "
            "NULL, `phone` TEXT NOT NULL, `email` TEXT NOT NULL, `qq` TEXT NOT NULL, `wx` TEXT NOT NULL, "
            "`wb` TEXT "
            "NOT NULL, `vipType` INTEGER NOT NULL, `expiredAt` INTEGER NOT NULL, PRIMARY KEY (`uid`))"));
        // The token has 60 characters, enough to count as signed in, so the guest start checked
        // below is not caused by a missing token.
        old.exec(QStringLiteral(
            "INSERT INTO `account` VALUES (12, '%1', 1, '旧', '', 0, '', '', '', '', '', '', 2, 0)")
                     .arg(QString(60, QLatin1Char('t'))));
        old.setUserVersion(3);
    }

    AppUserDatabaseEffects effects;
    UserDatabase::init(home(), effects);
    EXPECT_EQ(kv().getInt(QStringLiteral("MasterUid")), 0);
    EXPECT_TRUE(UserDatabase::instance().accountDao().getByUid(12).has_value()); // the row stays

    AppMasterEnv env;
    testkit::fillInert(env.hooks());
    Master::setEnv(&env);
    waitFor(Master::init());
    EXPECT_TRUE(Master::isAloneMode());

    SqliteStatement filed = WriterDatabaseUi::db().database().prepare(
        QStringLiteral("SELECT count(*) FROM `write_record` WHERE `archive` = 1"));
    ASSERT_TRUE(waitUntil([&] {
        // A statement that has returned its row must be reset before it can run again. The marks
        // may be cleared some time after init, so the count is asked for until it is 0.
        filed.reset();
        return filed.step() && filed.columnInt(0) == 0;
    }));
    EXPECT_FALSE(kv().containsKey(QStringLiteral("EditorHorizontalSpace")));
}

TEST_F(AppBindingsTest, SignInAndOutSwitchTheWriterDatabaseAndAnnounceOnTheBus)
{
    AppUserDatabaseEffects effects;
    UserDatabase::init(home(), effects);
    WriterDatabaseUi::init(home(), 0);
    // The older time stands in the second row: 1400000000000 is expected and not 1500000000000, so
    // the answer is the minimum and not the first row.
    WriterDatabaseUi::db().database().exec(QStringLiteral(
        "INSERT INTO `book_chapter` VALUES (1, 1, 0, 't', '', 0, -1, '', 100, 0, 1500000000000, 1), "
        "(2, 1, 0, 't', '', 0, -1, '', 200, 0, 1400000000000, 1)"));

    AppMasterEnv env;
    testkit::fillInert(env.hooks());
    env.hooks().isSyncRunning = []() -> QCoro::Task<bool> { co_return false; };
    Master::setEnv(&env);
    EXPECT_EQ(env.earliestChapterCreatedAt(), 1400000000000);
    waitFor(Master::init());
    // init may return before the guest's uid is stored. Waiting here keeps that write ahead of the
    // one login makes, which has to leave 31.
    ASSERT_TRUE(waitUntil([&] { return kv().getInt(QStringLiteral("MasterUid")).has_value(); }));

    QObject context;
    QList<bool> statuses;
    QList<int> infos;
    EventMasterStatus::registerEvent(
        &context, [&](const EventMasterStatus &e) { statuses << e.hasGuestData; });
    EventMasterInfo::registerEvent(&context, [&](const EventMasterInfo &e) { infos << e.flags; });

    AccountPo user;
    user.uid = 31;
    user.token = QStringLiteral("offline"); // no server sign-out in this test
    user.registerTime = 1;
    waitFor(Master::login(user));
    EXPECT_EQ(WriterDatabaseUi::db().uid(), 31);
    EXPECT_EQ(kv().getInt(QStringLiteral("MasterUid")), 31);
    // Account 31 has a writer database of its own without chapters, which shows that the
    // environment asks the database open at the moment.
    EXPECT_FALSE(env.earliestChapterCreatedAt().has_value());

    waitFor(Master::logout());
    EXPECT_EQ(WriterDatabaseUi::db().uid(), 0);
    EXPECT_EQ(kv().getInt(QStringLiteral("MasterUid")), 0);
    // Login and logout each announce one status and one info, and the events may arrive on a later
    // turn of the event loop.
    ASSERT_TRUE(waitUntil([&] { return statuses.size() == 2 && infos.size() == 2; }));
    EXPECT_EQ(statuses, (QList<bool> {false, false})); // the guest database held no documents
    EXPECT_EQ(infos, (QList<int> {-1, -1}));
}

// A "MasterUid" of another type (edited by hand, left by another version) must not stop start-up:
// the program starts as the guest, like the writer database it opens.
TEST_F(AppBindingsTest, WrongTypedMasterUidStartsAsTheGuest)
{
    // The text "12" must not be turned into the number either: loggedUid is 0 below and not 12.
    waitFor(kv().setString(QStringLiteral("MasterUid"), QStringLiteral("12")));
    AppUserDatabaseEffects effects;
    UserDatabase::init(home(), effects);
    WriterDatabaseUi::init(home(), 0);

    AppMasterEnv env;
    testkit::fillInert(env.hooks());
    Master::setEnv(&env);
    EXPECT_NO_THROW(waitFor(Master::init()));
    EXPECT_TRUE(Master::isAloneMode());
    EXPECT_EQ(Master::loggedUid(), 0);
}

// Whether a sync runs is required: with nobody to answer it, signing out is refused as during a sync
// and the account stays, and the missing answer is named for the start-up check.
TEST_F(AppBindingsTest, UnansweredSyncQueryRefusesTheSignOut)
{
    AppUserDatabaseEffects effects;
    UserDatabase::init(home(), effects);
    WriterDatabaseUi::init(home(), 0);
    AppMasterEnv env;
    testkit::fillInert(env.hooks());
    EXPECT_EQ(env.missingSafetyQueries(), QStringList {QStringLiteral("isSyncRunning")});
    Master::setEnv(&env);
    waitFor(Master::init());
    AccountPo user;
    user.uid = 32;
    user.token = QStringLiteral("offline");
    user.registerTime = 1;
    waitFor(Master::login(user));

    try {
        waitFor(Master::logout());
        ADD_FAILURE() << "signed out without knowing whether a sync runs";
    } catch (const AppException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("正在云同步，请稍后再操作"));
    }
    // The refusal has to come before the first step of signing out, so Master and the writer
    // database still agree on 32.
    EXPECT_EQ(Master::uid(), 32);
    EXPECT_EQ(WriterDatabaseUi::db().uid(), 32);

    // The environment looks the hook up at each question, so an answer set now counts without a
    // new setEnv or init.
    env.hooks().isSyncRunning = []() -> QCoro::Task<bool> { co_return false; };
    EXPECT_TRUE(env.missingSafetyQueries().isEmpty());
    waitFor(Master::logout());
    EXPECT_EQ(Master::uid(), 0);
}
