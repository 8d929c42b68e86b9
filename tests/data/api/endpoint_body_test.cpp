/*
 * Checks what the API wrappers put on the wire and how they turn answers into values, against a
 * local server. A table of BodyCase rows drives one parameterised test: it scripts an answer for
 * the row's path, makes the call, then compares the recorded body text, Token header and Device
 * header with the row. The ServiceAnswerTest cases mostly look the other way: they script an
 * answer, run the call to its end with waitFor or errorOf, and check the value, error or signal
 * that comes out. In both, the path must be scripted before the call is made.
 */
#include "api_fixture.h"

#include <QCoroTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

// One wrapper call: the path it reaches on the server and the body it sends, key order included.
struct BodyCase
{
    // Becomes the last part of the generated test name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char *name;
    // A function of the wrapper rather than a finished task, because the table is built when the
    // tests are registered and the fixture's client exists only while a test runs.
    std::function<QCoro::Task<>(ApiWrapper &)> call;
    const char *path;
    const char *body; // nullptr: no body at all
    bool token; // carries a Token header
};

// gtest finds this by argument-dependent lookup and prints the name on a failure instead of the
// raw bytes of the struct.
void PrintTo(const BodyCase &c, std::ostream *os)
{
    *os << c.name;
}

// ApiFixture already brings the gtest fixture base, so only the parameter interface is added here;
// TestWithParam would bring in that base a second time.
class EndpointBodyTest
    : public ApiFixture
    , public ::testing::WithParamInterface<BodyCase>
{
};

TEST_P(EndpointBodyTest, SendsTheTableKeysInOrder)
{
    const auto &c = GetParam();
    // Null data is enough for each row: the request has been recorded by the time the reading of
    // the answer can fail.
    server.answerJson(c.path, R"({"code":200,"data":null})");
    try {
        waitFor(c.call(client()));
    } catch (const ApiError &) {
        // Results are not of interest: a null data part may fail the reading.
    }
    auto requests = server.receivedAt(c.path);
    // Exactly one request also shows that a failed reading does not make the client send again. It
    // has to be an ASSERT, since the lines below index requests[0].
    ASSERT_EQ(requests.size(), 1u);
    // The bodies are compared as text, not as parsed JSON, so key order counts and an explicit
    // null differs from a key that is left out.
    if (c.body)
        EXPECT_EQ(requests[0].body, c.body);
    else
        EXPECT_TRUE(requests[0].body.empty());
    // Checked in both directions: a row with false fails when a token is sent although the
    // endpoint takes none.
    EXPECT_EQ(requests[0].hasHeader("Token"), c.token);
    EXPECT_EQ(requests[0].header("Device"), "3:120:device-1");
}

// Several rows pin values the caller does not pass: ForgetAlwaysTypeOne and ChangeAccount send
// type 1, Report sends the scene, and LoginEasyDevice sends the device name that the setup
// supplies. TaskListEmptyObject and RoomConfigNoBody keep two cases apart, an empty JSON object
// and no body at all.
INSTANTIATE_TEST_SUITE_P(Endpoints, EndpointBodyTest,
    ::testing::Values(
        BodyCase {"Login", [](ApiWrapper &a) { return discard(a.app().login(6, "open-id", "电脑")); },
            "/oauth/login", R"({"type":6,"identity":"open-id","credential":"","device":"电脑"})", false},
        BodyCase {"LoginEasyDevice",
            [](ApiWrapper &a) { return discard(a.app().loginEasy(LoginRo(2, "138", "pw"))); },
            "/oauth/loginEasy", R"({"type":2,"identity":"138","credential":"pw","device":"书房电脑"})",
            false},
        BodyCase {"Register",
            [](ApiWrapper &a) {
                // The missing credential goes out as an explicit null and keeps its place in the
                // body, while Login above sends an empty string for a credential it was not given.
                return discard(
                    a.app().registerAccount(3, "oid", std::nullopt, "tk", "名", "http://a", 2, "电脑"));
            },
            "/oauth/register",
            R"({"type":3,"identity":"oid","credential":null,"ticket":"tk","name":"名","avatar":"http://a","gender":2,"device":"电脑"})",
            false},
        BodyCase {"ForgetAlwaysTypeOne", [](ApiWrapper &a) { return a.app().forgetSetPassword("p", "t"); },
            "/oauth/forget", R"({"type":1,"password":"p","ticket":"t"})", false},
        BodyCase {"ChangeAccount", [](ApiWrapper &a) { return a.app().changeAccount("v", "w"); },
            "/primary/auth/account/change", R"({"type":1,"verifyTicket":"v","validTicket":"w"})", true},
        BodyCase {"Unbind", [](ApiWrapper &a) { return a.app().bindThirdAccount(4, "", std::nullopt); },
            "/primary/auth/account/third", R"({"type":4,"identity":"","hint":null})", true},
        BodyCase {"CheckVerifyCode",
            [](ApiWrapper &a) { return discard(a.app().checkVerifyCode(21, "u", "9")); },
            "/primary/auth/verifyCode/check", R"({"usage":21,"unique":"u","code":"9"})", true},
        BodyCase {"NoticeListKinds",
            [](ApiWrapper &a) { return discard(a.app().getNoticeList(1, "system;spelling")); },
            "/primary/notice/list", R"({"page":1,"type":"system;spelling"})", true},
        BodyCase {"TaskListEmptyObject", [](ApiWrapper &a) { return discard(a.app().getTaskList()); },
            "/primary/task/taskbar", R"({})", true},
        BodyCase {"SubmitTask", [](ApiWrapper &a) { return discard(a.app().submitTask("id", 2, 3)); },
            "/primary/task/submit", R"({"id":"id","seq":2,"type":3})", true},
        BodyCase {"Report", [](ApiWrapper &a) { return a.app().submitReport(5, "刷屏", "内容", "", 77); },
            "/primary/report/submit",
            R"({"userId":5,"scene":"spelling","option":"刷屏","content":"内容","image":"","roomNo":77})",
            true},
        BodyCase {"ModifyProfile",
            [](ApiWrapper &a) {
                // The two lists are parallel: the value for targets[i] stands at values[i], so
                // "name" pairs with the text and "gender" with 2. A JSON array is used because the
                // values differ in type.
                return a.app().modifyProfile({"name", "gender"}, Json::array({"新名", 2}));
            },
            "/primary/user/profile/modify", R"({"targets":["name","gender"],"values":["新名",2]})", true},
        BodyCase {"UploadToken", [](ApiWrapper &a) { return discard(a.app().getUploadToken(21, "a.png")); },
            "/primary/resource/token", R"({"type":21,"filename":"a.png"})", true},
        BodyCase {"HelpSection",
            [](ApiWrapper &a) { return discard(a.app().helpIssues(HelpIssue::spelling)); }, "/issue",
            R"({"section":"spelling"})", false},
        BodyCase {"RoomConfigNoBody", [](ApiWrapper &a) { return discard(a.writer().roomConfig()); },
            "/writer/room/config", nullptr, true},
        BodyCase {"RoomCreate",
            [](ApiWrapper &a) { return discard(a.writer().roomCreate(LockMode::realTime, 60)); },
            "/writer/room/create", R"({"lockMode":3,"lockTarget":60})", true},
        BodyCase {"CorrectCancel", [](ApiWrapper &a) { return a.writer().correctCancel("t"); },
            "/writer/correct/cancel", R"({"ticket":"t"})", true},
        BodyCase {"RuleWithoutToken", [](ApiWrapper &a) { return discard(a.spelling().getSpellingRule()); },
            "/spelling/rule", nullptr, false},
        BodyCase {"CreateRoom",
            [](ApiWrapper &a) {
                // Eight arguments become nine keys, with null for audience, timing and intro. The
                // condition is passed as the number 30 but leaves as the text "30".
                return discard(
                    a.spelling().createRoom(2, 30, 6, "123456", std::nullopt, true, "房", std::nullopt));
            },
            "/spelling/room/create",
            R"({"play":2,"condition":"30","maxPlayer":6,"audience":null,"password":"123456","timing":null,"repeat":true,"name":"房","intro":null})",
            true},
        BodyCase {"EntryRoom",
            [](ApiWrapper &a) { return discard(a.spelling().entryRoom(12, std::nullopt)); },
            "/spelling/room/entry", R"({"roomNo":12,"password":null})", true},
        BodyCase {"PlayerUsers",
            [](ApiWrapper &a) {
                // The ids are joined with commas into one string, so 7, 8 and 9 become "7,8,9" and
                // not a JSON array.
                return discard(a.spelling().getPlayerInfos({7, 8, 9}));
            },
            "/spelling/player/users", R"({"uids":"7,8,9"})", true},
        BodyCase {"LobbySetting",
            [](ApiWrapper &a) { return a.spelling().modifyProfile({"autoLeave"}, Json::array({true})); },
            "/spelling/lobby/setting/modify", R"({"targets":["autoLeave"],"values":[true]})", true}),
    [](const auto &info) { return std::string(info.param.name); });

class ServiceAnswerTest : public ApiFixture
{
};

TEST_F(ServiceAnswerTest, ListAnswersKeepTheirOrder)
{
    // The answer puts uid 9 before uid 7 while the call asks for 7 and then 9, so sorting by id or
    // by the order of the request would show.
    server.answerJson("/spelling/player/users",
        R"({"data":[{"uid":9,"name":"c","avatar":"","gender":0,"vipType":1},)"
        R"({"uid":7,"name":"a","avatar":"","gender":0,"vipType":3}]})");
    auto players = waitFor(client().spelling().getPlayerInfos({7, 9}));
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(players[0].uid, 9);
    EXPECT_EQ(players[1].vipType, VipType::profession);
}

TEST_F(ServiceAnswerTest, EmptyListIsEmptyAndMissingListFails)
{
    // An empty array is a valid result, whereas an answer without a data part is an error. The
    // three answers share one path, so each call has to finish before the next answer is scripted.
    server.answerJson("/primary/props", R"({"data":[]})");
    EXPECT_TRUE(waitFor(client().app().getGoodsList()).empty());
    server.answerJson("/primary/props", R"({"code":200})");
    ApiError error = errorOf(client().app().getGoodsList());
    EXPECT_EQ(error.message(), QStringLiteral("响应数据不能为空"));
    // The envelope accepts an array of anything, so the number 1 gets that far and fails only when
    // the element is read as an object.
    server.answerJson("/primary/props", R"({"data":[1]})");
    EXPECT_THROW(waitFor(client().app().getGoodsList()), DtoParseError);
}

TEST_F(ServiceAnswerTest, NoticeListTellsTheNoticeCentreOnlyOnSuccess)
{
    int loaded = 0;
    // With the client as context object, the connection ends when the client is destroyed. The
    // lambda holds a reference to a local counter, so it must not be called after this test
    // returns.
    QObject::connect(&client().app(), &AppApi::noticeListLoaded, &client(), [&loaded] { ++loaded; });
    server.answerJson("/primary/notice/list", R"({"code":500,"desc":"忙"})");
    // errorOf takes the failure of the call, so the test can go on and see that no signal was
    // sent.
    errorOf(client().app().getNoticeList(1, ""));
    EXPECT_EQ(loaded, 0);
    // The outer data belongs to the envelope and the inner one is the list of the page. An empty
    // page is still a success and sends the signal once.
    server.answerJson("/primary/notice/list", R"({"data":{"next":false,"data":[]}})");
    waitFor(client().app().getNoticeList(1, ""));
    EXPECT_EQ(loaded, 1);
}

TEST_F(ServiceAnswerTest, CorrectConfigAndSettingReadOneValue)
{
    server.answerJson("/writer/correct/config", R"({"data":{"ling":25}})");
    EXPECT_EQ(waitFor(client().writer().correctConfig()).ling, 25);
    server.answerJson("/spelling/lobby/setting", R"({"data":{"autoLeave":true}})");
    EXPECT_TRUE(waitFor(client().spelling().getSetting()).autoLeave);
}

} // namespace

// The computer's name is read while the sign-in body is built; a name on the heap, handed over after
// the reading really waited, must arrive whole (and be destroyed once).
TEST_F(ServiceAnswerTest, HeapDeviceNameReachesTheSignInBody)
{
    server.answerJson("/oauth/loginEasy", R"({"code":200,"data":{"uid":7,"token":"t","info":{}}})");
    // A wrapper of its own is needed because deviceName has to be replaced in the setup before the
    // wrapper is built from it.
    ApiSetup setup = makeSetup();
    setup.deviceName = []() -> QCoro::Task<QString> {
        // The timer makes the coroutine suspend; without it the task could finish at once and the
        // result would not pass through a resumption.
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        // These 66 characters are put together at run time and so own allocated memory, unlike a
        // QStringLiteral, whose data is static and would hide a mistake in ownership.
        co_return QString(64, QChar(u'机')) + QString::number(42);
    };
    ApiWrapper wrapper(setup);
    // Repeating the call gives memory damaged in one round a chance to show in the next.
    for (int round = 0; round < 3; ++round)
        EXPECT_EQ(waitFor(wrapper.app().loginEasy(LoginRo(2, "138", "pw"))).uid, 7);
    const auto requests = server.receivedAt("/oauth/loginEasy");
    ASSERT_EQ(requests.size(), 3u);
    for (const auto &request : requests)
        EXPECT_EQ(bodyOf(request).at("device").get<std::string>(),
            (QString(64, QChar(u'机')) + QStringLiteral("42")).toStdString());
}
