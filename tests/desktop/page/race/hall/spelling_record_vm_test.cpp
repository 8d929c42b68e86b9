/*
 * Tests the history, rule and setting dialogs of the race hall against scripted answers. The
 * history is paged like the room list, and its state after each load decides whether the next call
 * asks for a page, repeats a failed one or sends nothing. The rules show placeholders until an
 * answer has filled them. The setting changes on screen only when the service has accepted the
 * change. A fixed clock is handed to the history so that its dates do not depend on the day the
 * test runs.
 */
#include "desktop/page/race/hall/vm/spelling_history_dialog_vm.h"
#include "desktop/page/race/hall/vm/spelling_rule_dialog_vm.h"
#include "desktop/page/race/hall/vm/spelling_setting_dialog_vm.h"
#include "race_hall_fixture.h"
#include "tool/time/app_clock.h"

#include <gtest/gtest.h>

namespace {

// A clock that stands on 2024-06-01 12:00 local time.
class June2024Clock : public AppClock
{
public:
    QDateTime localNow() const override { return QDateTime(QDate(2024, 6, 1), QTime(12, 0)); }
    // Derived from localNow(), so both forms of the time name the same moment.
    qint64 nowMs() const override { return localNow().toMSecsSinceEpoch(); }
};

class SpellingRecordTest : public RaceHallFixture
{
protected:
    void SetUp() override
    {
        RaceHallFixture::SetUp();
        signIn(41);
    }

    // The records differ in their id alone, which is what the paging tests compare.
    static Json recordsPage(std::initializer_list<qint64> ids, bool next)
    {
        Json data = Json::array();
        for (const qint64 id : ids)
            data.push_back(
                Json {{"id", id}, {"roomNo", 12345}, {"play", 1}, {"condition", "1000"}, {"waiver", false},
                    {"victory", false}, {"rank", "第2名"}, {"words", 800}, {"startAt", 1714566600}});
        return Json {{"next", next}, {"data", data}};
    }

    static std::vector<qint64> ids(const SpellingHistoryDialogVm &history)
    {
        std::vector<qint64> out;
        for (const auto &record : history.records())
            out.push_back(record.id);
        return out;
    }

    ScreenHost screen;
    // Handed to the history by pointer. As a fixture member it outlives the view models, which are
    // local to the tests.
    June2024Clock june;
};

// Page 1 gives 1 and 2, the next load fails and leaves them, and the repeated load asks for page 2
// and appends 3. That answer has no next page, so the state becomes noMore.
TEST_F(SpellingRecordTest, HistoryKeepsItsPageWhenALoadFailsAndStopsAtTheEnd)
{
    SpellingHistoryDialogVm history(nullptr, &june);
    history.bindState(&screen);
    service().ok("/spelling/record/list", recordsPage({1, 2}, true));
    waitFor(history.refreshRecords());
    EXPECT_EQ(history.loadState(), SpellingHistoryDialogVm::LoadState::ready);

    service().fail("/spelling/record/list", 500, "战绩加载失败");
    waitFor(history.loadRecords());
    EXPECT_EQ(history.loadState(), SpellingHistoryDialogVm::LoadState::failed);
    EXPECT_EQ(fails, QStringList {QStringLiteral("战绩加载失败")});
    EXPECT_EQ(ids(history), (std::vector<qint64> {1, 2}));

    service().ok("/spelling/record/list", recordsPage({3}, false));
    waitFor(history.loadRecords());
    EXPECT_EQ(service().body("/spelling/record/list")["page"], 2);
    EXPECT_EQ(ids(history), (std::vector<qint64> {1, 2, 3}));
    EXPECT_EQ(history.loadState(), SpellingHistoryDialogVm::LoadState::noMore);

    waitFor(history.loadRecords());
    // Three requests are the refresh, the failed load and its repeat; the call made in the noMore
    // state added none.
    EXPECT_EQ(service().count("/spelling/record/list"), 3u);

    service().ok("/spelling/record/list", recordsPage({9}, false));
    // A refresh is allowed even in the noMore state: it starts at page 1 and replaces the records.
    waitFor(history.refreshRecords());
    EXPECT_EQ(ids(history), (std::vector<qint64> {9}));
    EXPECT_EQ(service().body("/spelling/record/list")["page"], 1);
}

// A record that is both won and given up shows the win, so victory is tested before the waiver.
// `condition` is a bare number whose unit follows the kind of race: 60 minutes for play 2, 1000
// words for the default.
TEST_F(SpellingRecordTest, HistoryRowTexts)
{
    SpellingHistoryDialogVm history(nullptr, &june);
    SpellingRecordData won;
    won.victory = true;
    won.waiver = true;
    won.play = 2;
    won.words = 1200;
    won.condition = QStringLiteral("60");
    EXPECT_EQ(SpellingHistoryDialogVm::badgeText(won), QStringLiteral("胜"));
    EXPECT_EQ(SpellingHistoryDialogVm::playText(won), QStringLiteral("时间赛"));
    EXPECT_EQ(SpellingHistoryDialogVm::wordsText(won), QStringLiteral("1200字/60分钟"));
    SpellingRecordData gaveUp;
    gaveUp.waiver = true;
    gaveUp.words = 30;
    gaveUp.condition = QStringLiteral("1000");
    EXPECT_EQ(SpellingHistoryDialogVm::badgeText(gaveUp), QStringLiteral("弃"));
    EXPECT_EQ(SpellingHistoryDialogVm::playText(gaveUp), QStringLiteral("字数赛"));
    EXPECT_EQ(SpellingHistoryDialogVm::wordsText(gaveUp), QStringLiteral("30字/1000字"));
    // Neither won nor given up: the badge for a race that was simply finished.
    EXPECT_EQ(SpellingHistoryDialogVm::badgeText(SpellingRecordData {}), QStringLiteral("完"));

    // Built from local time as the clock is, so the expected texts hold in any time zone. The year
    // is left out for 2024, the clock's own year, and written for 2023.
    const qint64 thisYear = QDateTime(QDate(2024, 5, 1), QTime(20, 30)).toSecsSinceEpoch();
    const qint64 lastYear = QDateTime(QDate(2023, 5, 1), QTime(20, 30)).toSecsSinceEpoch();
    EXPECT_EQ(history.timeText(thisYear), QStringLiteral("05-01 20:30"));
    EXPECT_EQ(history.timeText(lastYear), QStringLiteral("2023-05-01 20:30"));
}

TEST_F(SpellingRecordTest, RulesFillThePlaceholdersAndRows)
{
    SpellingRuleDialogVm rules;
    rules.bindState(&screen);
    EXPECT_EQ(rules.prepareHours(), QStringLiteral("x"));
    EXPECT_EQ(rules.halfPercentText(), QStringLiteral("x%"));
    EXPECT_TRUE(rules.lingRows().empty());
    EXPECT_TRUE(rules.basicRuleText().contains(QStringLiteral("超过x小时未开赛")));

    service().fail("/spelling/rule", 500, "规则加载失败");
    waitFor(rules.load());
    EXPECT_EQ(fails, QStringList {QStringLiteral("规则加载失败")});
    // A failed load leaves the placeholder in place; no zero or empty text appears in the rule
    // sentences.
    EXPECT_EQ(rules.runningHours(), QStringLiteral("x"));

    // The times are in seconds: 7200 gives 2 hours, and 45000, which is twelve and a half hours,
    // gives 12. The share 0.299 gives 29%, so fractions are cut off and not rounded.
    Json rule {{"prepareTimeout", 7200}, {"runningTimeout", 12 * 3600 + 1800}, {"halfPercent", 0.299},
        {"victoryLevel0No1", 5}, {"victoryLevel1No1", 8}, {"victoryLevel2No1", 10}, {"victoryLevel2No2", 6},
        {"victoryLevel2No3", 3}, {"victoryLevel3No1", 20}, {"victoryLevel3No2", 12}, {"victoryLevel3No3", 6},
        {"victoryLevel4No1", 30}, {"victoryLevel4No2", 18}, {"victoryLevel4No3", 9}, {"victoryLevel5No1", 40},
        {"victoryLevel5No2", 24}, {"victoryLevel5No3", 12}, {"waiverLing", 15}, {"passiveLing", 14},
        {"wordDefeatLing", 4}, {"timeDefeatLing", 2}, {"dailySpellingShare", 1}, {"dailySpellingVictory", 7}};
    service().ok("/spelling/rule", rule);
    waitFor(rules.load());
    EXPECT_EQ(rules.prepareHours(), QStringLiteral("2"));
    EXPECT_EQ(rules.runningHours(), QStringLiteral("12"));
    EXPECT_EQ(rules.halfPercentText(), QStringLiteral("29%"));
    EXPECT_TRUE(rules.otherRuleText().contains(QStringLiteral("字数赛单局最长时间为12小时，若12小时后")));
    EXPECT_TRUE(rules.otherRuleText().contains(QStringLiteral("不超过29%，且人数未满")));
    const auto rows = rules.lingRows();
    // The size is asserted first because the rows below are read by index.
    ASSERT_EQ(rows.size(), 11u);
    // Taken from the three victoryLevel2 values, in the order of the places: 10, 6 and 3.
    EXPECT_EQ(rows[2].text, QStringLiteral("分别奖励10.6.3灵石"));
    EXPECT_EQ(rows[5].title, QStringLiteral("每日首次拼字胜利"));
    EXPECT_EQ(rows[5].text, QStringLiteral("奖励7灵石"));
    EXPECT_FALSE(rows[8].reward);
    // 15 is the waiver's value; the passive one is 14, so mixing up the two fields would show
    // here.
    EXPECT_EQ(rows[8].text, QStringLiteral("扣除15灵石"));
    EXPECT_EQ(rows[10].text, QStringLiteral("所有人扣除2灵石"));
    // The rules are asked without the account's token.
    const auto requests = service().requests("/spelling/rule");
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().headers.count("Token"), 0u);
}

TEST_F(SpellingRecordTest, PreferenceShowsWhatTheServiceHolds)
{
    SpellingSettingDialogVm setting;
    setting.bindState(&screen);
    service().ok("/spelling/lobby/setting", Json {{"autoLeave", false}});
    waitFor(setting.load());
    ASSERT_TRUE(setting.setting().has_value());
    EXPECT_FALSE(setting.setting()->autoLeave);

    service().ok("/spelling/lobby/setting/modify");
    service().ok("/spelling/lobby/setting", Json {{"autoLeave", true}});
    waitFor(setting.modify(true));
    // A change is sent as two parallel arrays, the names of the settings and their new values.
    EXPECT_EQ(service().body("/spelling/lobby/setting/modify"),
        (Json {{"targets", Json::array({"autoLeave"})}, {"values", Json::array({true})}}));
    EXPECT_TRUE(setting.setting()->autoLeave);

    service().fail("/spelling/lobby/setting/modify", 500, "修改失败");
    waitFor(setting.modify(false));
    EXPECT_EQ(fails, QStringList {QStringLiteral("修改失败")});
    // `false` was asked for but refused, so the dialog keeps showing the `true` that the service
    // still holds.
    EXPECT_TRUE(setting.setting()->autoLeave);
}

} // namespace
