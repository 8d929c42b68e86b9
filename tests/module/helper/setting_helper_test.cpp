#include "data/api/api_fixture.h"
#include "module/helper/setting_helper.h"
#include "module/write/master_stand_in.h"
#include "module/write/write_fixture.h"
#include "testkit/clock/manual_scheduler.h"
#include "tool/storage/local_value_storage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// The display settings over a real settings store; a signed-in account reports the tasks to a
// loopback app service.
class SettingHelperTest : public ApiFixture
{
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        waitFor(kv().preInit(home()));
        server.answerJson("/primary/task/submit", R"({"code":200,"desc":"成功","data":{"ling":5}})");
        // The manager gets its network access as a function, so its submissions go through the
        // fixture's client to the canned answer above.
        tasks = std::make_unique<TaskManager>(
            [this](QString id, qint64 seq, qint64 type) { return client().app().submitTask(id, seq, type); },
            QStringLiteral("task-secret"), clock, timers);
        QObject::connect(tasks.get(), &TaskManager::taskEnded, tasks.get(), [this] { ++ended; });
    }
    void TearDown() override
    {
        tasks.reset();
        waitFor(kv().waitForWrites());
        master.release();
    }
    // The seq of every task reported so far.
    std::vector<int> reported() const
    {
        std::vector<int> seqs;
        for (const auto &request : server.receivedAt("/primary/task/submit"))
            seqs.push_back(bodyOf(request)["seq"].get<int>());
        return seqs;
    }

    TestClock clock;
    ManualScheduler timers;
    MasterStandIn master;
    // Declared after the clock and timers it is given, so it would be destroyed before them even
    // without the reset in TearDown.
    std::unique_ptr<TaskManager> tasks;
    int ended = 0;
};

TEST_F(SettingHelperTest, AFreshInstallationStoresTheListMode)
{
    master.makeCurrent(home(), 0, false);
    EXPECT_FALSE(kv().containsKey(SettingHelper::bookDisplayKey));
    EXPECT_EQ(SettingHelper::getBookDisplayActivated(), BookDisplay::single);
    // The getter returns the default without waiting for its own write, so the write has to settle
    // before the stored text is read.
    waitFor(kv().waitForWrites());
    EXPECT_EQ(kv().readString(SettingHelper::bookDisplayKey, QString()), QStringLiteral("single"));
}

struct StoredSettingCase
{
    const char *name;
    // A function rather than a ready value: the cases are built before a fixture has opened the
    // store, so the write can only run inside the test body.
    std::function<QCoro::Task<bool>()> store;
    BookDisplay read;
};

void PrintTo(const StoredSettingCase &c, std::ostream *os)
{
    *os << c.name;
}

class StoredDisplayTest
    : public SettingHelperTest
    , public ::testing::WithParamInterface<StoredSettingCase>
{
};

// A stored name is read as its mode; anything else as the cover grid, and it is left as it is.
TEST_P(StoredDisplayTest, ReadsTheStoredMode)
{
    master.makeCurrent(home(), 0, false);
    waitFor(GetParam().store());
    // The question mark is no mode name, so a missing text can't pass for a stored one.
    const QString before = kv().readString(SettingHelper::bookDisplayKey, QStringLiteral("?"));
    EXPECT_EQ(SettingHelper::getBookDisplayActivated(), GetParam().read);
    // Gives a write started by the getter time to land; otherwise the comparison below could miss
    // it.
    waitFor(kv().waitForWrites());
    EXPECT_EQ(kv().readString(SettingHelper::bookDisplayKey, QStringLiteral("?")), before);
}

// Unlike a missing key, which reads as single, a value that isn't recognised reads as simple.
// "BookDisplay.single" shows that the match is on the bare name, not on the text of the enum.
INSTANTIATE_TEST_SUITE_P(Values, StoredDisplayTest,
    ::testing::Values(
        StoredSettingCase {"Simple", [] { return kv().setString(SettingHelper::bookDisplayKey, "simple"); },
            BookDisplay::simple},
        StoredSettingCase {"Single", [] { return kv().setString(SettingHelper::bookDisplayKey, "single"); },
            BookDisplay::single},
        StoredSettingCase {"UnknownName",
            [] { return kv().setString(SettingHelper::bookDisplayKey, "grid"); }, BookDisplay::simple},
        StoredSettingCase {"EnumText",
            [] { return kv().setString(SettingHelper::bookDisplayKey, "BookDisplay.single"); },
            BookDisplay::simple},
        StoredSettingCase {
            "NotAText", [] { return kv().setInt(SettingHelper::bookDisplayKey, 1); }, BookDisplay::simple}),
    [](const auto &info) { return std::string(info.param.name); });

// Choosing a mode or a chapter-name format stores it and, for a signed-in account, reports the
// feature's task once.
TEST_F(SettingHelperTest, ChoicesAreStoredAndTheirTasksReported)
{
    account.tokenValue = QString(60, QLatin1Char('T'));
    master.makeCurrent(home(), 42, true);
    // With nothing stored the format reads as 1, so the 3 set below is a real change.
    EXPECT_EQ(hGetChapterNameFormat(), 1);

    EXPECT_EQ(waitFor(SettingHelper::activeBookDisplay(BookDisplay::simple, *tasks)), BookDisplay::simple);
    waitFor(hSetChapterNameFormat(3, *tasks));
    // The setters may return before their reports are through; two ended signals mean that both
    // are.
    ASSERT_TRUE(waitUntil([&] { return ended == 2; }));
    EXPECT_EQ(kv().readString(SettingHelper::bookDisplayKey, QString()), QStringLiteral("simple"));
    EXPECT_EQ(hGetChapterNameFormat(), 3);
    // The two reports run side by side; either may reach the service first.
    EXPECT_THAT(reported(),
        ::testing::UnorderedElementsAre(TaskManager::seq(TaskManager::Task::switchBookshelfModeDesktop),
            TaskManager::seq(TaskManager::Task::useChapterNameFormat)));

    // A second change of format is stored, 3 becoming 2, but the number of reports stays at two
    // because this feature's task has already been reported.
    waitFor(hSetChapterNameFormat(2, *tasks));
    EXPECT_EQ(hGetChapterNameFormat(), 2);
    EXPECT_EQ(reported().size(), 2u);
}

// Makes the same two kinds of choice as the signed-in test. Both are stored as usual, and only the
// reports are left out.
TEST_F(SettingHelperTest, TheGuestReportsNothing)
{
    master.makeCurrent(home(), 0, false);
    waitFor(hSetChapterNameFormat(4, *tasks));
    EXPECT_EQ(waitFor(SettingHelper::activeBookDisplay(BookDisplay::single, *tasks)), BookDisplay::single);
    EXPECT_EQ(hGetChapterNameFormat(), 4);
    EXPECT_TRUE(reported().empty());
}

} // namespace
