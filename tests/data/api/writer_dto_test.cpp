/*
 * Feeds hand-built JSON to the fromJson readers of the room, lock mode, correction, spelling and
 * player objects, then checks the fields that come out or the error thrown for a missing or
 * unknown value. Price lookups run as a parameterized table, because their answer depends on the
 * order of the keys as well as on the target. The price and room texts are shared between cases,
 * so changing one can shift results in several tests. Where key order or null output matters, the
 * tests compare dumped text instead of single fields.
 */
#include "entity/dto/correct_acquire_dto.h"
#include "entity/dto/correct_commit_dto.h"
#include "entity/dto/correct_config_dto.h"
#include "entity/dto/lock_mode.h"
#include "entity/dto/player_info.h"
#include "entity/dto/spelling_record_dto.h"
#include "entity/dto/spelling_room_list_dto.h"
#include "entity/dto/spelling_rule_dto.h"
#include "entity/dto/spelling_welcome_dto.h"
#include "entity/dto/write_room_config_dto.h"
#include "entity/dto/write_room_info_dto.h"
#include "testkit/case_name.h"

#include <gtest/gtest.h>

namespace {

// One lookup: the mode1 table as JSON text, the target asked for and the deposit expected back.
// The texts are bare pointers, so they must live as long as the registered tests, which string
// literals do.
struct PriceCase
{
    const char *name;
    const char *table; // mode1 of the answer
    qint64 target;
    qint64 deposit;
};

// GoogleTest finds this through argument-dependent lookup when it prints a parameter, so it has to
// stay in the namespace of PriceCase. Without it a failure would show the struct as raw bytes.
void PrintTo(const PriceCase &c, std::ostream *os)
{
    *os << "target " << c.target;
}

class PriceLookupTest : public ::testing::TestWithParam<PriceCase>
{
};

TEST_P(PriceLookupTest, WalksTheTableInTheServicesOrder)
{
    const auto &c = GetParam();
    // Only mode1 carries steps; the other two modes are passed as empty objects so that the answer
    // still has all three keys.
    const Json json = {{"mode1", Json::parse(c.table)}, {"mode2", Json::object()}, {"mode3", Json::object()}};
    WriteRoomConfigDto config = WriteRoomConfigDto::fromJson(json);
    // The first argument picks mode1. Steps are passed in order while their key is at most the
    // target, and the first larger key ends the walk. The last step passed is the answer, or the
    // first step if none was. For 4999 in the ascending table, 1000 is passed, 5000 stops the
    // walk, and the deposit is 10.
    EXPECT_EQ(config.getLingCondition(1, c.target).deposit, c.deposit);
}

// Each step has its own deposit, so the deposit alone tells which step was picked.
const char *ascending = R"({"1000":{"deposit":10,"award":1},"5000":{"deposit":50,"award":5},)"
                        R"("10000":{"deposit":100,"award":10}})";
// The service's order is kept as it came, even when it is not sorted.
const char *shuffled
    = R"({"500":{"deposit":50,"award":5},"100":{"deposit":10,"award":1},"3000":{"deposit":300,"award":3}})";

// The shuffled cases tell a walk in the given order from a sorted one. For 2000 the walk passes
// 500 and 100 and stops at 3000, so it gives 10, where a sorted walk would end on 500 and give 50.
// For 499 the very first key is already larger, so its 50 is the answer although the key 100 would
// fit.
INSTANTIATE_TEST_SUITE_P(Tables, PriceLookupTest,
    ::testing::Values(PriceCase {"BelowTheFirstStepTakesTheFirst", ascending, 500, 10},
        PriceCase {"AtTheFirstStep", ascending, 1000, 10},
        PriceCase {"JustBelowTheSecondStep", ascending, 4999, 10},
        PriceCase {"AtTheSecondStep", ascending, 5000, 50}, PriceCase {"AtTheTopStep", ascending, 10000, 100},
        PriceCase {"FarAboveTheTopStep", ascending, 20000, 100},
        PriceCase {"ShuffledFirstKeyAboveTakesTheFirst", shuffled, 499, 50},
        PriceCase {"ShuffledStopsAtTheFirstKeyAbove", shuffled, 2000, 10},
        PriceCase {"ShuffledNoKeyAboveTakesTheLast", shuffled, 4000, 300}),
    testkit::CaseName());

TEST(PriceLookup, UnknownModeAndEmptyTableFail)
{
    WriteRoomConfigDto config;
    // EXPECT_THROW checks only the type of the exception, so this catch is needed to compare the
    // message, which must name the rejected mode.
    try {
        config.getLingCondition(4, 100);
        FAIL();
    } catch (const AppException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("无效锁定模式:4"));
    }
    // Mode 2 is a known mode, but the default config has no steps for it. With no first step to
    // fall back on, the lookup throws instead of giving a zero deposit.
    EXPECT_THROW(config.getLingCondition(2, 100), AppException);
}

TEST(PriceTable, KeysMustBeNumbersAndKeepTheirOrder)
{
    // The step under "x" is well formed, so the key itself is what makes the read fail.
    const Json bad = {{"mode1", {{"x", {{"deposit", 1}, {"award", 1}}}}}, {"mode2", Json::object()},
        {"mode3", Json::object()}};
    EXPECT_THROW(WriteRoomConfigDto::fromJson(bad), DtoParseError);
    const Json json
        = {{"mode1", Json::parse(shuffled)}, {"mode2", Json::object()}, {"mode3", Json::object()}};
    // Comparing the dumped texts makes key order count: 500, 100, 3000 must come back in that
    // order, since the lookup depends on it.
    EXPECT_EQ(WriteRoomConfigDto::fromJson(json).toJson()["mode1"].dump(), Json::parse(shuffled).dump());
}

TEST(LockModes, CodesNamesAndHints)
{
    ASSERT_EQ(LockMode::values().size(), 3u);
    // parse hands back a pointer to one of the shared constants, so modes are compared by address;
    // an unknown code gives null instead of throwing.
    EXPECT_EQ(LockMode::parse(1), &LockMode::writeWord);
    EXPECT_EQ(LockMode::parse(3), &LockMode::realTime);
    EXPECT_EQ(LockMode::parse(4), nullptr);
    EXPECT_EQ(LockMode::writeWord.targetHint(), QStringLiteral("字数范围500~20000字"));
    EXPECT_EQ(LockMode::writeTime.targetHint(), QStringLiteral("时间范围5~1440分钟"));
    EXPECT_EQ(LockMode::realTime.targetHint(), QStringLiteral("时间范围5~1440分钟"));
}

TEST(WriteRoomInfo, LockModeCodeMustBeKnown)
{
    Json json = {{"roomNo", "R1"}, {"ling", 10}, {"lockMode", 2}, {"lockTarget", 30}, {"rescued", 0},
        {"rescueMax", 3}, {"whites", {"a.exe"}}, {"brakes", nullptr}};
    WriteRoomInfoDto info = WriteRoomInfoDto::fromJson(json);
    EXPECT_EQ(info.lockMode, &LockMode::writeTime);
    EXPECT_EQ(info.whites, QStringList {QStringLiteral("a.exe")});
    // A JSON null leaves the optional unset.
    EXPECT_FALSE(info.brakes.has_value());
    // Only the code changes, so the second read can fail for no other reason. Here the null that
    // an unknown code gives from LockMode::parse has to surface as a parse error.
    json["lockMode"] = 9;
    try {
        WriteRoomInfoDto::fromJson(json);
        FAIL();
    } catch (const DtoParseError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("不支持的锁定模式"));
    }
}

TEST(CorrectAcquire, ReadsProgressAndCorrections)
{
    const Json json = Json::parse(
        R"({"queuing":0,"progress":1,"corrects":[{"origin":"的","correct":"地","position":3,"operation":1}]})");
    CorrectAcquireDto dto = CorrectAcquireDto::fromJson(json);
    EXPECT_DOUBLE_EQ(dto.progress, 1.0);
    ASSERT_EQ(dto.corrects.size(), 1u);
    // The input had no "explain" key, yet the output writes it as null.
    EXPECT_EQ(dto.corrects[0].toJson().dump(),
        R"({"origin":"的","correct":"地","position":3,"operation":1,"explain":null})");
    // Without the corrects key the read fails; it does not fall back to an empty list.
    EXPECT_THROW(CorrectAcquireDto::fromJson(Json::parse(R"({"queuing":0,"progress":0.5})")), DtoParseError);
}

// The keys of a listed room. Tests that need a fuller room parse this text into their own copy and
// add keys there.
const char *room
    = R"({"roomNo":12,"name":"n","intro":"i","play":1,"lock":false,"audience":false,"condition":"1000",)"
      R"("max":5,"count":2,"started":false})";

TEST(SpellingObjects, RoomListNeedsItsDataAndRecordsDoNot)
{
    EXPECT_EQ(
        SpellingRoomListDto::fromJson(Json::parse(std::string(R"({"next":true,"data":[)") + room + "]}"))
            .data.at(0)
            .roomNo,
        12);
    EXPECT_TRUE(SpellingRoomListDto::fromJson(Json::parse(R"({"next":true,"data":[]})")).next);
    EXPECT_FALSE(SpellingRoomListDto::fromJson(Json::parse(R"({"next":false,"data":[]})")).next);
    // An empty array is a valid page, but null data or a missing "next" is refused.
    EXPECT_THROW(SpellingRoomListDto::fromJson(Json::parse(R"({"next":true,"data":null})")), DtoParseError);
    EXPECT_THROW(SpellingRoomListDto::fromJson(Json::parse(R"({"data":[]})")), DtoParseError);
    // The record page is more lenient than the room list: null data reads as no records.
    EXPECT_TRUE(SpellingRecordDto::fromJson(Json::parse(R"({"next":false,"data":null})")).data.empty());
}

TEST(SpellingObjects, WelcomeRoomAndDialogOnlyWhenPresent)
{
    SpellingWelcomeDto bare = SpellingWelcomeDto::fromJson(Json::parse(R"({"version":3})"));
    EXPECT_FALSE(bare.room.has_value());
    EXPECT_FALSE(bare.dialog.has_value());
    // A welcome room needs the device fields on top of the listed ones.
    Json full = Json::parse(room);
    full["deviceName"] = "d";
    full["deviceId"] = "i";
    full["password"] = "";
    Json welcome = {{"version", 3}, {"room", full},
        {"dialog", {{"id", 1}, {"title", "t"}, {"content", "c"}, {"cancel", "x"}, {"confirm", "y"}}}};
    SpellingWelcomeDto dto = SpellingWelcomeDto::fromJson(welcome);
    ASSERT_TRUE(dto.room.has_value());
    EXPECT_EQ(dto.room->deviceName, QStringLiteral("d"));
    ASSERT_TRUE(dto.dialog.has_value());
    EXPECT_FALSE(dto.dialog->confirmLink.has_value());
}

TEST(SpellingObjects, InRoomNeedsChannelAndRuleNeedsLevelFive)
{
    Json entered = Json::parse(room);
    entered["deviceName"] = "d";
    entered["deviceId"] = "i";
    entered["password"] = "123456";
    // Channel is the one key still missing; adding it below makes the same object readable.
    EXPECT_THROW(SpellingInRoomDto::fromJson(entered), DtoParseError);
    entered["channel"] = "s/12";
    EXPECT_EQ(SpellingInRoomDto::fromJson(entered).password, QStringLiteral("123456"));

    Json rule = {{"prepareTimeout", 1}, {"runningTimeout", 2}, {"halfPercent", 0.5}};
    for (const char *key : {"victoryLevel0No1", "victoryLevel1No1", "victoryLevel2No1", "victoryLevel2No2",
             "victoryLevel2No3", "victoryLevel3No1", "victoryLevel3No2", "victoryLevel3No3",
             "victoryLevel4No1", "victoryLevel4No2", "victoryLevel4No3", "waiverLing", "passiveLing",
             "wordDefeatLing", "timeDefeatLing", "dailySpellingShare", "dailySpellingVictory"})
        rule[key] = 1;
    // The loop filled in each level but the fifth, so the missing level five keys cause this
    // error. Setting them to 0 is enough, as they must be present but need not be positive.
    EXPECT_THROW(SpellingRuleDto::fromJson(rule), DtoParseError);
    rule["victoryLevel5No1"] = rule["victoryLevel5No2"] = rule["victoryLevel5No3"] = 0;
    EXPECT_DOUBLE_EQ(SpellingRuleDto::fromJson(rule).halfPercent, 0.5);
}

TEST(SpellingObjects, PlayerLevelsAndPlaceholder)
{
    Json json = {{"uid", 9}, {"name", "n"}, {"avatar", "a"}, {"gender", 1}, {"vipType", 5}};
    // An unknown vip code such as 5 falls back to free, unlike an unknown lock mode, which fails
    // the whole read.
    EXPECT_EQ(PlayerInfo::fromJson(json).vipType, VipType::free);
    json["vipType"] = 3;
    EXPECT_EQ(PlayerInfo::fromJson(json).toJson()["vipType"], 3);
    PlayerInfo placeholder = PlayerInfo::named(42);
    EXPECT_EQ(placeholder.name, QStringLiteral("玩家42"));
    EXPECT_EQ(placeholder.vipType, VipType::free);
}

} // namespace
