/*
 * Checks how the data objects exchanged with the server read JSON, what they write back, and how
 * they turn into text. Two parameterized suites do most of the work: a table row carries an input
 * text and a type-erased reader made by a small template, and the test body runs that reader. The
 * first suite compares the written form as text, the second checks just whether reading succeeds.
 * The plain tests at the end cover behaviour that needs an object built or changed step by step,
 * where the order of the statements matters.
 */
#include "entity/dto/answer_question.h"
#include "entity/dto/check_update_info_dto.h"
#include "entity/dto/check_valid_code_dto.h"
#include "entity/dto/check_verify_code_dto.h"
#include "entity/dto/device_info_dto.h"
#include "entity/dto/goods_dto.h"
#include "entity/dto/goods_info_dto.h"
#include "entity/dto/login_dto.h"
#include "entity/dto/notice_board_dto.h"
#include "entity/dto/notice_list_dto.h"
#include "entity/dto/send_valid_code_dto.h"
#include "entity/dto/send_verify_code_dto.h"
#include "entity/dto/task_dto.h"
#include "entity/dto/upload_token_dto.h"
#include "entity/ro/login_ro.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

// One reading of a data part: parses or fails, and what the object then writes back.
struct ReadCase
{
    // Becomes the end of the test's name through the lambda that closes the suite, so it must be
    // unique within the suite and hold just characters that GoogleTest accepts in names.
    const char *name;
    std::function<Json(const Json &)> read; // the object's JSON form after reading
    const char *input;
    const char *written; // nullptr: the reading must fail
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << c.name;
}

class DtoReadTest : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(DtoReadTest, ReadsByTheRules)
{
    // The input is parsed before the check, so a row with malformed JSON breaks the test instead
    // of passing as an expected failure.
    const auto &c = GetParam();
    const Json input = Json::parse(c.input);
    if (!c.written) {
        EXPECT_THROW(c.read(input), DtoParseError);
        return;
    }
    // Comparing the dumped text makes key order and the difference between a null and an absent
    // key part of the expectation, not just the values.
    EXPECT_EQ(c.read(input).dump(), c.written);
}

// Hides the type T behind one signature so that rows for different objects fit in one table. T
// needs a static fromJson and a toJson that takes no arguments.
template<typename T> std::function<Json(const Json &)> via()
{
    return [](const Json &json) { return T::fromJson(json).toJson(); };
}

// Sets all eight letter keys: b gives vipType 3, c gives expiredAt 9, and d to h give 1 to 5 for
// the remaining five fields in written order. The value of a is required but is not written back.
const char *fullMember = R"({"a":"d","b":3,"c":9,"d":1,"e":2,"f":3,"g":4,"h":5})";

// The rows pin down that objects treat missing values differently: Account turns a missing or null
// text into "", GoodsDto writes null, and UserInfoDto leaves the block out. A wrong type is not
// converted for Member, where "2" for b fails, whereas AnswerQuestion accepts the number 12 as
// text and writes a missing answer as "null".
INSTANTIATE_TEST_SUITE_P(AppObjects, DtoReadTest,
    ::testing::Values(
        ReadCase {"MemberDefaults", via<Member>(), R"({"a":"digest"})",
            R"({"vipType":1,"expiredAt":0,"cloudSize":0,"deviceCount":0,"historyCount":0,"ambientSoundType":0,)"
            R"("voiceReadingType":0})"},
        ReadCase {"MemberFromLetters", via<Member>(), fullMember,
            R"({"vipType":3,"expiredAt":9,"cloudSize":1,"deviceCount":2,"historyCount":3,"ambientSoundType":4,)"
            R"("voiceReadingType":5})"},
        ReadCase {"MemberWithoutDigest", via<Member>(), R"({"b":2})", nullptr},
        ReadCase {"MemberWrongType", via<Member>(), R"({"a":"d","b":"2"})", nullptr},
        ReadCase {"AccountDefaults", via<Account>(), R"({})",
            R"({"phone":"","email":"","qq":"","wx":"","wb":"","apple":""})"},
        ReadCase {"AccountNullIsDefault", via<Account>(), R"({"qq":null,"wx":"微信"})",
            R"({"phone":"","email":"","qq":"","wx":"微信","wb":"","apple":""})"},
        ReadCase {"UserInfoEmpty", via<UserInfoDto>(), R"({})", R"({})"},
        ReadCase {"UserInfoNullBlocks", via<UserInfoDto>(), R"({"basic":null,"wallet":{"ling":8}})",
            R"({"wallet":{"ling":8}})"},
        ReadCase {"WalletWithoutLing", via<UserInfoDto>(), R"({"wallet":{}})", nullptr},
        ReadCase {"BasicWithoutChannel", via<UserInfoDto>(), R"({"basic":{"token":"t"}})", nullptr},
        ReadCase {"ProfileOptionalRegisterTime", via<Profile>(),
            R"({"name":"n","avatar":"a","gender":1,"birthday":""})",
            R"({"registerTime":null,"name":"n","avatar":"a","gender":1,"birthday":""})"},
        ReadCase {
            "ProfileWithoutBirthday", via<Profile>(), R"({"name":"n","avatar":"a","gender":1})", nullptr},
        ReadCase {"LoginNeedsInfo", via<LoginDto>(), R"({"uid":1,"token":"t"})", nullptr},
        ReadCase {"Login", via<LoginDto>(), R"({"uid":1,"token":"t","info":{"account":{"phone":"1"}}})",
            R"({"uid":1,"token":"t","info":{"account":{"phone":"1","email":"","qq":"","wx":"","wb":"","apple":""}}})"},
        ReadCase {"GoodsEmpty", via<GoodsDto>(), R"({})",
            R"({"id":null,"name":null,"image":null,"count":null,"ling":null,"discount":null,"labels":null})"},
        ReadCase {"GoodsLabels", via<GoodsDto>(), R"({"count":0,"labels":["限时"]})",
            R"({"id":null,"name":null,"image":null,"count":0,"ling":null,"discount":null,"labels":["限时"]})"},
        ReadCase {"GoodsLabelNotText", via<GoodsDto>(), R"({"labels":[1]})", nullptr},
        ReadCase {"GoodsInfoWithoutUnit", via<GoodsInfoDto>(), R"({"id":"g"})", nullptr},
        ReadCase {"GoodsInfoWritesExchangedOnlyWhenPresent", via<GoodsInfoDto>(), R"({"unit":"天"})",
            R"({"id":null,"name":null,"count":null,"ling":null,"currentTitle":null,"currentValue":null,)"
            R"("attention":null,"unit":"天"})"},
        ReadCase {
            "DeviceNeedsPlatform", via<DeviceInfoDto>(), R"({"id":"d","name":"n","status":1})", nullptr},
        ReadCase {"UpdateWithoutExtra", via<CheckUpdateInfoDto>(),
            R"({"code":2,"name":"n","fileUrl":"f","linkUrl":"l","size":3,"title":"t","intro":"i","content":"c",)"
            R"("force":true,"stage":1})",
            R"({"code":2,"name":"n","fileUrl":"f","linkUrl":"l","size":3,"title":"t","intro":"i","content":"c",)"
            R"("force":true,"stage":1,"extra":null})"},
        ReadCase {"UpdateForceNotFlag", via<CheckUpdateInfoDto>(),
            R"({"code":2,"name":"n","fileUrl":"f","linkUrl":"l","size":3,"title":"t","intro":"i","content":"c",)"
            R"("force":1,"stage":1})",
            nullptr},
        ReadCase {"AnswerQuestionPrefixes", via<AnswerQuestion>(), R"({"question":"问","answer":"答"})",
            R"({"question":"Q：问","answer":"A：答"})"},
        ReadCase {"AnswerQuestionMissing", via<AnswerQuestion>(), R"({"question":12})",
            R"({"question":"Q：12","answer":"A：null"})"},
        ReadCase {"NoticePageWithoutData", via<NoticeListDto>(), R"({"next":false})",
            R"({"next":false,"data":[]})"},
        ReadCase {"NoticeItemNeedsTime", via<NoticeListDto>(),
            R"({"next":true,"data":[{"title":"t","content":"c"}]})", nullptr},
        ReadCase {"VerifySend", via<SendVerifyCodeDto>(), R"({"unique":"u","receiver":"r","countdown":60})",
            R"({"unique":"u","receiver":"r","countdown":60})"}),
    [](const auto &info) { return std::string(info.param.name); });

// A row for objects where acceptance alone is checked, so no written form is given.
struct FailCase
{
    const char *name;
    std::function<void(const Json &)> read;
    const char *input;
    // True when reading must not throw at all, false when it must throw DtoParseError.
    bool parses;
};

void PrintTo(const FailCase &c, std::ostream *os)
{
    *os << c.name;
}

class DtoRequiredTest : public ::testing::TestWithParam<FailCase>
{
};

TEST_P(DtoRequiredTest, RequiredKeysAreChecked)
{
    const auto &c = GetParam();
    // The text is parsed inside the checked statement. Malformed JSON raises the parser's own
    // exception, which fails the row whichever result it expects.
    if (c.parses)
        EXPECT_NO_THROW(c.read(Json::parse(c.input)));
    else
        EXPECT_THROW(c.read(Json::parse(c.input)), DtoParseError);
}

// Drops the object that was read, so T needs fromJson but no toJson.
template<typename T> std::function<void(const Json &)> reads()
{
    return [](const Json &json) { T::fromJson(json); };
}

// Several rows come in pairs that differ in one key, which ties the failure to that key: the
// notice board fails once scope is gone. An empty object is a valid TaskDto because its lists are
// optional, yet an entry inside a list still needs its link.
INSTANTIATE_TEST_SUITE_P(AppObjects, DtoRequiredTest,
    ::testing::Values(
        FailCase {"Task", reads<TaskDto>(),
            R"({"daily":[{"name":"n","ling":1,"limit":0,"icon":"i","link":"l","completed":false}]})", true},
        FailCase {"TaskWithoutLink", reads<TaskDto>(),
            R"({"main":[{"name":"n","ling":1,"limit":0,"icon":"i","completed":false}]})", false},
        FailCase {"TaskListsOptional", reads<TaskDto>(), R"({})", true},
        FailCase {"NoticeBoard", reads<NoticeBoardDto>(),
            R"({"id":1,"scope":"prompt","image":"i","link":"l"})", true},
        FailCase {
            "NoticeBoardWithoutScope", reads<NoticeBoardDto>(), R"({"id":1,"image":"i","link":"l"})", false},
        FailCase {"UploadToken", reads<UploadTokenDto>(),
            R"({"key":"k","secretId":"i","secretKey":"s","endpoint":"e","region":"r","bucket":"b","link":"l"})",
            true},
        FailCase {"UploadTokenWithoutSecret", reads<UploadTokenDto>(),
            R"({"key":"k","secretId":"i","endpoint":"e","region":"r","bucket":"b","link":"l"})", false},
        FailCase {
            "ValidCodeFlagOptional", reads<SendValidCodeDto>(), R"({"receiver":"r","countdown":60})", true},
        FailCase {"ValidCodeCountdownText", reads<SendValidCodeDto>(), R"({"receiver":"r","countdown":"60"})",
            false},
        FailCase {"CheckValidCode", reads<CheckValidCodeDto>(), R"({"ticket":"t","flag":1})", true},
        FailCase {"NotAnObject", reads<CheckVerifyCodeDto>(), R"([])", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(NoticeBoardExtra, DecodesAnObjectOnly)
{
    // With extra not set the result is an empty object, not a failure. The text "[1]" is valid
    // JSON but an array, so it is refused like a damaged one.
    NoticeBoardDto item;
    EXPECT_EQ(item.parseExtra(), Json::object());
    item.extra = QStringLiteral(R"({"title":"标题"})");
    EXPECT_EQ(item.parseExtra()["title"], "标题");
    item.extra = QStringLiteral("[1]");
    EXPECT_THROW(item.parseExtra(), DtoParseError);
}

// Texts from the server go into the text forms as they are: a "%1" in a device name or a notice is
// not a placeholder for the fields after it.
TEST(DtoText, ServerTextsAreWrittenAsTheyAre)
{
    DeviceInfoDto device;
    // With chained QString::arg calls the %2 in this id would be filled with the device name,
    // because arg replaces all occurrences of the lowest marker left in the text.
    device.id = QStringLiteral("d%2");
    device.name = QStringLiteral("我的%1电脑");
    device.status = 2;
    device.platform = 3;
    EXPECT_EQ(device.toString(),
        QStringLiteral("DeviceInfoDto{id: d%2, name: 我的%1电脑, status: 2, platform: 3}"));

    // The markers cover several positions: a %1 left in the title would catch the next value
    // inserted, the content. The cover stays unset and must appear as null.
    NoticeListDto::Data notice;
    notice.title = QStringLiteral("标题%1");
    notice.content = QStringLiteral("内容%2%3");
    notice.time = 5;
    notice.link = QStringLiteral("zerapond://hint?n=%4");
    EXPECT_EQ(notice.toString(),
        QStringLiteral(
            "Data{title: 标题%1, content: 内容%2%3, time: 5, cover: null, link: zerapond://hint?n=%4}"));
}

TEST(LoginRoBody, PasswordOnlyWhenSetAndDeviceLast)
{
    LoginRo ro(1, QStringLiteral("138"), QStringLiteral("ticket"));
    // The device name is passed in at writing time. The password key must be absent here, not
    // null.
    EXPECT_EQ(ro.toJson(QStringLiteral("电脑")).dump(),
        R"({"type":1,"identity":"138","credential":"ticket","device":"电脑"})");
    EXPECT_THROW(ro.setupPassword(QStringLiteral("p")), AppException);
    // An emptied flag must be refused just like the state the constructor leaves.
    ro.flag.reset();
    EXPECT_THROW(ro.setupPassword(QStringLiteral("p")), AppException);
    // Both refused calls must leave the password unset, so the flag has to be checked before
    // anything is stored.
    EXPECT_FALSE(ro.password.has_value());
    ro.flag = 1;
    ro.setupPassword(QStringLiteral("p"));
    // Once the flag is 1 the password is accepted and written between credential and device. The
    // comparison is of text, so this order counts.
    EXPECT_EQ(ro.toJson(QStringLiteral("电脑")).dump(),
        R"({"type":1,"identity":"138","credential":"ticket","password":"p","device":"电脑"})");
}

TEST(ProfileRegisterDate, NeedsTheRegisterTime)
{
    // A profile without a register time must throw instead of returning a made-up date such as the
    // epoch.
    Profile profile;
    EXPECT_THROW(profile.registerDate(), AppException);
    // The value counts milliseconds, here 2023-11-14 22:13:20 UTC. Comparing milliseconds since
    // the epoch keeps the check independent of the machine's time zone.
    profile.registerTime = 1700000000000;
    EXPECT_EQ(profile.registerDate().toMSecsSinceEpoch(), 1700000000000);
}

} // namespace
