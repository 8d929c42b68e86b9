/*
 * Drives a WriteRoom against a scripted loopback server, a fake desk and a clock that moves only
 * when a test advances it. A stay begins through create or is resumed by startupCheck from stored
 * settings, gains progress through changeWrite or passing minutes, and ends by completion, giving
 * up, unlocking, rescue or a day away. Server answers and desk behaviour are set up before the
 * call that meets them, since the room acts on them at once. The settings store carries a stay
 * from one room object to the next, so many tests write its keys first and read them back
 * afterwards. Endings are checked through one shared helper, because each of them has to undo the
 * same lock, settings and start at login.
 */
#include "data/api/api_fixture.h"
#include "fake_write_room_desk.h"
#include "module/write/rooming/official_unlock_code.h"
#include "module/write/rooming/write_room.h"
#include "testkit/case_name.h"
#include "testkit/clock/manual_scheduler.h"
#include "testkit/scoped_environment.h"
#include "tool/screen/wakelock_kit.h"
#include "tool/storage/local_value_storage.h"
#include "tool/storage/setting_keys.h"
#include "tool/toast/toasts.h"

#include <atomic>

#include <gtest/gtest.h>

namespace {

const std::string createPath = "/writer/room/create";
const std::string currentPath = "/writer/room/current";
const std::string finishPath = "/writer/room/finish";
// The fixture moves the clock here before the tests run, so stored times can be compared exactly.
// A stay entered at once has the enter time 1,700,000,000 s and the life time 1,700,086,400,000
// ms.
constexpr qint64 startMs = 1'700'000'000'000;
// Kept in 64 bits because tests multiply it: 30 days are 2,592,000,000 ms, more than a 32-bit int
// holds.
constexpr qint64 dayMs = 24LL * 3600 * 1000;

// The code in the body is separate from the HTTP status: a refusal such as 4002 travels in a reply
// with status 200, so a caller must look at both.
std::string envelope(int code, const Json &data = nullptr, const std::string &desc = "成功")
{
    return Json {{"code", code}, {"desc", desc}, {"data", data}}.dump();
}

// The target's unit follows the mode: words for 1, minutes for 2 and 3. The rescue counts default
// to 0 of 3, and brakes stays null so that the null case runs through parsing and storage too.
Json roomData(const std::string &roomNo, int mode, qint64 target, qint64 rescued = 0, qint64 rescueMax = 3)
{
    return Json {{"roomNo", roomNo}, {"ling", 120}, {"lockMode", mode}, {"lockTarget", target},
        {"rescued", rescued}, {"rescueMax", rescueMax}, {"whites", {"记事本"}}, {"brakes", nullptr}};
}

class WriteRoomTest : public ApiFixture
{
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        waitFor(kv().preInit(home()));
        // The clock jumps before the room exists, so none of the room's timers can be caught in
        // the jump.
        timers.advance(startMs);
        // Toasts come from a process-wide object. Tying the connection to context ends it with the
        // fixture; otherwise a later toast would call into a destroyed test.
        QObject::connect(Toasts::instance(), &Toasts::toastRequested, &context,
            [this](const QString &text) { toasts << text; });
        room = std::make_unique<WriteRoom>(desk, &client().writer(), &timers, &timers);
        // The count is global to the process, so tests compare against this starting value and
        // never against zero.
        wakelocks = WakelockKit::count();
    }
    void TearDown() override
    {
        // The room goes first so that it can start no new write while the pending ones are waited
        // for.
        room.reset();
        waitFor(kv().waitForWrites());
    }

    // Returns void because the ASSERT macros need it. A failed ASSERT leaves only this helper, not
    // the calling test. The mode must be one that LockMode::parse accepts, since the result is
    // dereferenced unchecked.
    void enterStay(int mode, qint64 target, const std::string &roomNo = "A1B2C3D")
    {
        server.answerJson(createPath, envelope(200, roomData(roomNo, mode, target)));
        ASSERT_TRUE(waitFor(room->connect()));
        ASSERT_TRUE(waitFor(room->create(*LockMode::parse(mode), target)));
        ASSERT_TRUE(room->inRooming());
    }
    // Lists the reported statuses in order of arrival: 2 for a completed stay, 3 for one given up.
    // A request without a status yields -1, so it fails the comparison and does not throw.
    std::vector<qint64> finishStatuses() const
    {
        std::vector<qint64> statuses;
        for (const auto &request : server.receivedAt(finishPath))
            statuses.push_back(bodyOf(request).value("b", qint64(-1))); // signed: roomNo "a", status "b"
        return statuses;
    }
    // The first call answers the failure, every later one succeeds.
    void failFirst(const std::string &path, const std::string &answer, int status = 200)
    {
        // The script outlives this function and may be copied, so the counter is shared by
        // pointer: all copies see the same number of calls. Being atomic, it also counts correctly
        // if replies are built on another thread.
        auto calls = std::make_shared<std::atomic<int>>(0);
        LoopbackServer::Script script;
        script.dynamic = [calls, answer, status](const LoopbackServer::Received &) {
            LoopbackServer::Script reply;
            // The given HTTP status applies to the failing reply only; later replies keep the
            // default of the script.
            if ((*calls)++ == 0) {
                reply.status = status;
                reply.body = answer;
            } else {
                reply.body = envelope(200);
            }
            return reply;
        };
        server.answer(path, std::move(script));
    }
    bool storedStay() const { return kv().containsKey(WriteRoom::infoKey); }
    // Common check for all endings. Leaving finishes asynchronously, so it first waits until the
    // room is left and the toast has been shown, and only then looks at the desk, the settings and
    // the wakelock. Call it after the action that ends the stay.
    void expectLeft(const QString &message)
    {
        ASSERT_TRUE(waitUntil([&] { return !room->inRooming() && toasts.contains(message); }));
        EXPECT_FALSE(desk.locked);
        EXPECT_TRUE(desk.captionShown);
        EXPECT_FALSE(desk.startup) << "start at login is undone";
        // A stay is spread over four settings. One left behind would be read as part of a stay at
        // the next start.
        for (const QString &key :
            {WriteRoom::infoKey, WriteModer::valueKey, WriteRoom::enterTimeKey, WriteRoom::lifeTimeKey})
            EXPECT_FALSE(kv().containsKey(key)) << key.toStdString();
        EXPECT_EQ(WakelockKit::count(), wakelocks);
    }

    // The scheduler and the desk are declared before the room, which refers to both; members are
    // destroyed in reverse order, so they outlive it.
    ManualScheduler timers;
    FakeWriteRoomDesk desk;
    QObject context;
    QStringList toasts;
    std::unique_ptr<WriteRoom> room;
    int wakelocks = 0;
};

// The stored record

TEST(WriteRoomInfoForm, StoresTheOneLetterKeysAndReadsThemBack)
{
    // Mode 2 with target 30 means 30 minutes. The expected text fixes the key order and shows that
    // null brakes are written as null and not dropped, which matters because reading refuses a
    // record without that key.
    WriteRoomInfo info = WriteRoomInfo::fromDto(WriteRoomInfoDto::fromJson(roomData("0A1B2C3", 2, 30, 1, 3)));
    EXPECT_EQ(info.toJson(),
        QStringLiteral(R"({"a":"0A1B2C3","b":120,"c":2,"d":30,"e":1,"f":3,"g":["记事本"],"h":null})"));
    const WriteRoomInfo back = WriteRoomInfo::fromJson(info.toJson());
    EXPECT_EQ(back.toJson(), info.toJson());
    // The account is optional: without one the key "u" is left out, so older and newer records
    // both read back. With 42 set, it is appended after "h".
    EXPECT_FALSE(back.uid.has_value());
    info.uid = 42;
    EXPECT_TRUE(info.toJson().endsWith(QStringLiteral(R"("h":null,"u":42})")));
    EXPECT_EQ(WriteRoomInfo::fromJson(info.toJson()).uid, 42);
    EXPECT_EQ(back.toString(),
        QStringLiteral(
            "WriteRoomInfo{roomNo: 0A1B2C3, ling: 120, lockMode: 码字时间, lockTarget: 30, rescued: 1, "
            "rescueMax: 3}"));
}

struct DamagedCase
{
    const char *name;
    const char *text;
};

// Needs only the settings store, hence the plain temporary home: loadInfo is static and works
// without a room, a desk or a server.
class DamagedInfoTest
    : public TempHomeTest
    , public ::testing::WithParamInterface<DamagedCase>
{
};

// A record that can't be read has to yield an empty result and not throw, because start-up reads
// it before anything else can be decided.
TEST_P(DamagedInfoTest, CountsAsNoStay)
{
    waitFor(kv().preInit(home()));
    waitFor(kv().setString(WriteRoom::infoKey, QString::fromUtf8(GetParam().text)));
    EXPECT_FALSE(WriteRoom::loadInfo().has_value());
}

// The last three texts are valid JSON objects and fail on content: mode 4 lies outside 1 to 3, "b"
// holds text, and "h" is absent, although a null "h" is accepted.
INSTANTIATE_TEST_SUITE_P(Texts, DamagedInfoTest,
    ::testing::Values(DamagedCase {"NotJson", "{\"a\":\"A1"}, DamagedCase {"NotAnObject", "[1,2]"},
        DamagedCase {"UnknownMode", R"({"a":"A1","b":1,"c":4,"d":500,"e":0,"f":3,"g":null,"h":null})"},
        DamagedCase {"TextForANumber", R"({"a":"A1","b":"多","c":1,"d":500,"e":0,"f":3,"g":null,"h":null})"},
        DamagedCase {"MissingKey", R"({"a":"A1","b":1,"c":1,"d":500,"e":0,"f":3,"g":null})"}),
    testkit::CaseName());

// Both sides are compared without their leading zeros: 00A1B2C, 0A1B2C and A1B2C name one room.
// Zeros further in still count, so A10B2C3 and A1B02C3 differ. Later tests rely on this when the
// stored number is 0A1B2C3 and the service answers A1B2C3.
TEST(WriteRoomInfoForm, RoomNumbersDifferOnlyInLeadingZeros)
{
    WriteRoomInfo info;
    info.roomNo = QStringLiteral("00A1B2C");
    EXPECT_TRUE(info.checkRoomNo(QStringLiteral("A1B2C")));
    EXPECT_TRUE(info.checkRoomNo(QStringLiteral("0A1B2C")));
    EXPECT_EQ(info.roomNoPure(), QStringLiteral("A1B2C"));
    info.roomNo = QStringLiteral("A10B2C3");
    EXPECT_FALSE(info.checkRoomNo(QStringLiteral("A1B02C3"))) << "zeros inside the number count";
    EXPECT_FALSE(info.checkRoomNo(QStringLiteral("A10B2C30")));
}

TEST(OfficialUnlock, CodesComeFromTheKeyAndTheRoom)
{
    // The same room and key must give the same code each time, since the code is derived afresh
    // for comparison and not looked up.
    const QString code = OfficialUnlockCode::derive(QStringLiteral("A1B2C3D"), "support-key");
    ASSERT_EQ(code.size(), 6);
    for (const QChar c : code)
        EXPECT_TRUE(OfficialUnlockCode::alphabet.contains(c));
    EXPECT_EQ(code, OfficialUnlockCode::derive(QStringLiteral("A1B2C3D"), "support-key"));
    EXPECT_NE(code, OfficialUnlockCode::derive(QStringLiteral("A1B2C3E"), "support-key"));
    EXPECT_NE(code, OfficialUnlockCode::derive(QStringLiteral("A1B2C3D"), "other-key"));
    EXPECT_TRUE(OfficialUnlockCode::derive(QStringLiteral("A1B2C3D"), {}).isEmpty());
    const OfficialUnlockCode none {QByteArray()};
    EXPECT_FALSE(none.available());
    // Without a key the derived code is empty, and an empty input would equal it. matches must
    // therefore refuse when no key is available and not rely on comparing strings.
    EXPECT_FALSE(none.matches(QStringLiteral("A1B2C3D"), QString()));
    const OfficialUnlockCode support {QByteArrayLiteral("support-key")};
    EXPECT_TRUE(support.available());
    EXPECT_EQ(support.forRoom(QStringLiteral("A1B2C3D")), code);
    EXPECT_TRUE(support.matches(QStringLiteral("A1B2C3D"), code));
    // The whole code has to match; its first five of six characters are not enough.
    EXPECT_FALSE(support.matches(QStringLiteral("A1B2C3D"), code.left(5)));
}

// The key is the build's: a key put into the program's environment derives no code that opens a room
// (this test build carries none).
TEST(OfficialUnlock, AKeyInTheEnvironmentChangesNothing)
{
    ScopedEnvironment environment;
    environment.set("CORVANE_ROOM_UNLOCK_KEY", QStringLiteral("support-key"));
    // Created after the variable is set, so it would pick the key up here if it read the
    // environment at all.
    const OfficialUnlockCode build = OfficialUnlockCode::ofBuild();
    EXPECT_FALSE(build.available());
    const QString fromEnvironment = OfficialUnlockCode::derive(QStringLiteral("A1B2C3D"), "support-key");
    EXPECT_FALSE(build.matches(QStringLiteral("A1B2C3D"), fromEnvironment));
    EXPECT_TRUE(build.forRoom(QStringLiteral("A1B2C3D")).isEmpty());
}

// Creating and the progress keepers

TEST_F(WriteRoomTest, CreatingStoresTheStayLocksTheWindowAndStartsFromZero)
{
    // If creating kept these 480 words, a target of 500 would be reached after 20 more. The
    // counter therefore has to be reset for a new stay.
    waitFor(kv().setInt(WriteModer::valueKey, 480)); // left over from an older stay
    enterStay(1, 500);

    const Json sent = bodyOf(server.receivedAt(createPath).at(0));
    EXPECT_EQ(sent.value("lockMode", 0), 1);
    EXPECT_EQ(sent.value("lockTarget", 0), 500);
    EXPECT_EQ(room->moder()->counter(), 0);
    EXPECT_EQ(WriteRoom::loadInfo()->roomNo, QStringLiteral("A1B2C3D"));
    // The two times have different units: the enter time is in seconds, the life time in
    // milliseconds.
    EXPECT_EQ(kv().getInt(WriteRoom::enterTimeKey), startMs / 1000);
    EXPECT_EQ(kv().getInt(WriteRoom::lifeTimeKey), startMs + dayMs);
    EXPECT_TRUE(desk.locked);
    EXPECT_FALSE(desk.captionShown);
    EXPECT_TRUE(desk.startup);
    EXPECT_EQ(WakelockKit::count(), wakelocks + 1);
    EXPECT_TRUE(toasts.contains(QStringLiteral("已进入小黑屋，赶紧码字吧！")));

    // Refused before any request is sent, so the server still counts one create. Unlike a create
    // that fails at the service, this refusal must not switch start at login off, because the
    // running stay depends on it.
    EXPECT_THROW(waitFor(room->create(LockMode::writeWord, 500)), AppException) << "one deposit at a time";
    EXPECT_EQ(server.count(createPath), 1u);
    EXPECT_TRUE(desk.startup) << "the running stay keeps its start at login";
}

struct CreateFailure
{
    const char *name;
    std::string answer;
    int status;
};

// Three ways for a create to fail: a refusal in the envelope, a success whose mode 9 is unknown,
// and an HTTP error with a body that isn't JSON. All must leave the same state.
class CreateFailureTest
    : public WriteRoomTest
    , public ::testing::WithParamInterface<CreateFailure>
{
};

TEST_P(CreateFailureTest, LeavesNothingStoredAndUndoesStartAtLogin)
{
    server.answerJson(createPath, GetParam().answer, GetParam().status);
    ASSERT_TRUE(waitFor(room->connect()));
    // The exception type is left open, because the failures arise at different stages: the
    // service's answer, the reading of the room and the transport.
    EXPECT_ANY_THROW(waitFor(room->create(LockMode::writeWord, 500)));
    EXPECT_FALSE(room->inRooming());
    EXPECT_FALSE(storedStay());
    EXPECT_FALSE(desk.locked);
    // Connecting switched start at login on. It is undone asynchronously, hence the wait here
    // while the other checks are immediate.
    ASSERT_TRUE(waitUntil([&] { return !desk.startup; }));
}

INSTANTIATE_TEST_SUITE_P(Answers, CreateFailureTest,
    ::testing::Values(CreateFailure {"Refused", envelope(4002, nullptr, "灵石不足"), 200},
        CreateFailure {"UnknownMode", envelope(200, roomData("A1B2C3D", 9, 500)), 200},
        CreateFailure {"ServerError", "<html>502</html>", 502}),
    testkit::CaseName());

TEST_F(WriteRoomTest, ASecondCreateWhileTheFirstIsOnItsWayTakesNoSecondDeposit)
{
    server.answerJson(createPath, envelope(4002, nullptr, "灵石不足"));
    EXPECT_ANY_THROW(waitFor(room->create(LockMode::writeWord, 500)));
    server.answerJson(createPath, envelope(200, roomData("A1B2C3D", 1, 500)));
    // Both creates are started before either is waited for, so the second meets the first still on
    // its way and must be refused by the room itself, not by the server.
    auto first = room->create(LockMode::writeWord, 500);
    auto second = room->create(LockMode::writeWord, 500);
    EXPECT_THROW(waitFor(std::move(second)), AppException);
    EXPECT_TRUE(waitFor(std::move(first))) << "a failed create does not block the next";
    // The two requests are the failed create and the first of the pair; the refused one never
    // reached the service.
    EXPECT_EQ(server.count(createPath), 2u);
    EXPECT_TRUE(room->inRooming());
}

// Start at login can fail in two ways: enabling it reports an error text, or it reports none and
// the setting simply stays off. Both leave the room unconnected, but the toast differs.
struct ConnectCase
{
    const char *name;
    QString enableFailure;
    bool refused;
    bool connected;
    QString toast;
};

class ConnectTest
    : public WriteRoomTest
    , public ::testing::WithParamInterface<ConnectCase>
{
};

TEST_P(ConnectTest, NeedsStartAtLogin)
{
    desk.enableFailure = GetParam().enableFailure;
    desk.startupRefused = GetParam().refused;
    EXPECT_EQ(waitFor(room->connect()), GetParam().connected);
    // An empty toast means that connect must show nothing, either because it succeeded or because
    // the error has no advice of its own, as with the full disk.
    if (GetParam().toast.isEmpty()) {
        EXPECT_TRUE(toasts.isEmpty());
    } else {
        EXPECT_EQ(toasts, QStringList {GetParam().toast});
    }
}

INSTANTIATE_TEST_SUITE_P(Registrations, ConnectTest,
    ::testing::Values(ConnectCase {"Enabled", {}, false, true, {}},
        ConnectCase {"StaysOff", {}, true, false, QStringLiteral("未允许开机启动，无法使用小黑屋")},
        ConnectCase {"AccessDenied", QStringLiteral("写入自启动文件失败：拒绝访问"), false, false,
            QStringLiteral("请允许开机启动和注册表权限或把墨岚创作加入安全卫士的信任区，如：360安全卫士")},
        ConnectCase {"OtherError", QStringLiteral("磁盘已满"), false, false, {}}),
    testkit::CaseName());

struct Input
{
    qint64 seconds; // for the real-time kind: minutes to let pass instead
    qint64 words;
};

// The target is in words or minutes, but stored and counter use the keeper's own unit: words for
// mode 1, seconds for mode 2, minutes for mode 3. A 5-minute target in mode 2 is thus reached at
// 300.
struct KeeperCase
{
    const char *name;
    int mode;
    qint64 target;
    qint64 stored;
    std::vector<Input> inputs;
    qint64 counter;
    QString progress;
    QString surplus;
    // Whole percent, rounded down, so 100 appears only at the target: 2999 of 3000 words gives 99,
    // and 119 of 300 seconds gives 39.
    int percent;
    bool reached;
};

class KeeperTest
    : public WriteRoomTest
    , public ::testing::WithParamInterface<KeeperCase>
{
};

// Starts from a stored stay and not through create, which would reset the counter to zero. The
// service has to confirm the same room for the stay to resume, and the finish answer is ready
// beforehand because reaching the target reports at once.
TEST_P(KeeperTest, CountsTowardsTheTarget)
{
    const KeeperCase &c = GetParam();
    server.answerJson(finishPath, envelope(200));
    server.answerJson(currentPath, envelope(200, roomData("A1B2C3D", c.mode, c.target)));
    // Resumed after a restart from the stored counter.
    WriteRoomInfo info
        = WriteRoomInfo::fromDto(WriteRoomInfoDto::fromJson(roomData("A1B2C3D", c.mode, c.target)));
    waitFor(kv().setString(WriteRoom::infoKey, info.toJson()));
    waitFor(kv().setInt(WriteModer::valueKey, c.stored));
    waitFor(room->startupCheck());
    ASSERT_TRUE(room->inRooming());
    // Holding a share keeps the keeper alive after the room is left, so its counter and texts can
    // still be read.
    const std::shared_ptr<WriteModer> moder = room->moder();
    int reached = 0;
    // Connected only after the stay has resumed. The cases therefore store counters below their
    // target; otherwise the signal could be missed.
    QObject::connect(moder.get(), &WriteModer::targetReached, &context, [&] { ++reached; });

    for (const Input &input : c.inputs) {
        // Real time follows the clock, so the words are passed with zero seconds and the minutes
        // are advanced separately. The other kinds count only what changeWrite is given, and the
        // clock stands still for them.
        if (c.mode == 3) {
            room->changeWrite(0, input.words);
            timers.advance(input.seconds * 60'000);
        } else {
            room->changeWrite(input.seconds, input.words);
        }
    }
    EXPECT_EQ(moder->counter(), c.counter);
    EXPECT_EQ(moder->progressInfo(), c.progress);
    EXPECT_EQ(moder->surplusInfo(), c.surplus);
    EXPECT_EQ(moder->percent(), c.percent);
    // Inputs go on after the target is met in one case, yet the signal may come only once, since
    // it leads to the report.
    EXPECT_EQ(reached, c.reached ? 1 : 0);
    if (c.reached) {
        expectLeft(QStringLiteral("完成锁定目标，已离开小黑屋"));
        EXPECT_EQ(finishStatuses(), std::vector<qint64> {2});
    } else {
        // The counter is written in the background; the wait makes the stored value comparable
        // with the one in memory.
        waitFor(kv().waitForWrites());
        EXPECT_EQ(kv().getInt(WriteModer::valueKey).value_or(0), c.counter);
        EXPECT_TRUE(moder->active());
        EXPECT_EQ(server.count(finishPath), 0u);
    }
}

// Counters are held between zero and the target: 100 - 300 stops at 0, so 40 more give 40, and 450
// + 80 stops at 500. In mode 2 both minute texts round down: 119 s is 1 minute done, and the
// remaining 181 s is 3 minutes left, so the two need not add up to 5. A deletion still credits its
// seconds there. Real time ignores words: 2 stored minutes and two more give 4, while 3 + 4 stops
// at 5.
INSTANTIATE_TEST_SUITE_P(Kinds, KeeperTest,
    ::testing::Values(KeeperCase {"WordsCountUpAndDown", 1, 3000, 0, {{5, 2000}, {3, 999}}, 2999,
                          QStringLiteral("进度：2999/3000字"), QStringLiteral("剩1字"), 99, false},
        KeeperCase {"WordsNeverBelowZero", 1, 500, 100, {{5, -300}, {1, 40}}, 40,
            QStringLiteral("进度：40/500字"), QStringLiteral("剩460字"), 8, false},
        KeeperCase {"WordsPastTheTargetStopAtIt", 1, 500, 450, {{5, 80}, {5, 80}}, 500,
            QStringLiteral("进度：500/500字"), QStringLiteral("剩0字"), 100, true},
        KeeperCase {"TimeCreditsSecondsOfDeletionsToo", 2, 5, 0, {{100, 30}, {19, -10}}, 119,
            QStringLiteral("进度：1/5分钟"), QStringLiteral("剩3分钟"), 39, false},
        KeeperCase {"TimeContinuesFromTheStoredSeconds", 2, 5, 290, {{30, 3}}, 300,
            QStringLiteral("进度：5/5分钟"), QStringLiteral("剩0分钟"), 100, true},
        KeeperCase {"RealTimeCountsMinutesNotWords", 3, 5, 2, {{1, 500}, {1, 0}}, 4,
            QStringLiteral("进度：4/5分钟"), QStringLiteral("剩1分钟"), 80, false},
        KeeperCase {"RealTimeReachesItsTargetOnce", 3, 5, 3, {{4, 10}}, 5, QStringLiteral("进度：5/5分钟"),
            QStringLiteral("剩0分钟"), 100, true}),
    testkit::CaseName());

TEST_F(WriteRoomTest, ACompletedWordStayShowsTheTimeItTook)
{
    enterStay(1, 500);
    server.answerJson(finishPath, envelope(200));
    // The time taken comes from the clock since entering, here 12,300,000 ms or 3 h 25 min, and
    // not from the 10 seconds handed to changeWrite.
    timers.advance(3 * 3600'000 + 25 * 60'000);
    room->changeWrite(10, 500);
    expectLeft(QStringLiteral("完成锁定目标，已离开小黑屋"));
    EXPECT_EQ(desk.leaveDialog,
        (QStringList {
            QStringLiteral("码字字数 500字"), QStringLiteral("总用时"), QStringLiteral("3时25分")}));
    EXPECT_EQ(bodyOf(server.receivedAt(finishPath).at(0)).value("a", std::string()), "A1B2C3D");
}

TEST_F(WriteRoomTest, ACompletedTimeStayShowsTheWordsTyped)
{
    enterStay(2, 5);
    server.answerJson(finishPath, envelope(200));
    // 200 + 100 seconds reach the 300 of a 5-minute target without the clock moving. The words add
    // up separately to 1234 and are shown with a thousands separator.
    room->changeWrite(200, 1200);
    room->changeWrite(100, 34);
    expectLeft(QStringLiteral("完成锁定目标，已离开小黑屋"));
    EXPECT_EQ(desk.leaveDialog,
        (QStringList {
            QStringLiteral("码字时间 5分钟"), QStringLiteral("完成字数"), QStringLiteral("1,234字")}));
}

struct FinishFailure
{
    const char *name;
    std::string answer;
    int status;
    // The author's answer in the dialog: true retries at once, false gives up, and no value means
    // the dialog was closed, which retries after 5 s.
    std::optional<bool> choice;
    QString shown;
    QString ending;
    std::vector<qint64> statuses;
};

class FinishFailureTest
    : public WriteRoomTest
    , public ::testing::WithParamInterface<FinishFailure>
{
};

TEST_P(FinishFailureTest, AsksUntilTheServiceAcceptsOrTheAuthorGivesUp)
{
    const FinishFailure &c = GetParam();
    enterStay(1, 500);
    failFirst(finishPath, c.answer, c.status);
    desk.confirmAnswers = {c.choice};
    // Keeps the dialog open until released, so the test can see the state in between: still in the
    // room and locked, but with a keeper that no longer counts.
    desk.holdConfirm = true;
    room->changeWrite(1, 600);
    ASSERT_TRUE(waitUntil([&] { return !desk.confirmMessages.isEmpty(); }));
    EXPECT_EQ(desk.confirmMessages.at(0), c.shown);
    EXPECT_TRUE(room->inRooming()) << "the window stays locked while the report is open";
    EXPECT_TRUE(desk.locked);
    EXPECT_FALSE(room->moder()->active());
    desk.releaseConfirm();

    if (!c.choice) {
        // One millisecond short of the delay nothing may be sent; the next one completes 5,000 ms.
        // Pending events are run in between so that a retry that came too early would show.
        timers.advance(4'999);
        QCoreApplication::processEvents();
        EXPECT_EQ(server.count(finishPath), 1u) << "the retry waits 5 s";
        timers.advance(1);
    }
    expectLeft(c.ending);
    EXPECT_EQ(finishStatuses(), c.statuses);
}

// Code 409 is shown with a fixed text, while 5001 and 4011 show the service's own. Giving up sends
// a second report with status 3, hence {2, 3}; both kinds of retry repeat status 2. Only the first
// report fails, so the second ends the stay in each case.
INSTANTIATE_TEST_SUITE_P(Answers, FinishFailureTest,
    ::testing::Values(FinishFailure {"ClientErrorThenRetried", envelope(409, nullptr, "请求冲突"), 200, true,
                          QStringLiteral("身份认证失效，请联系客服解救"),
                          QStringLiteral("完成锁定目标，已离开小黑屋"), {2, 2}},
        FinishFailure {"ServiceErrorThenGivenUp", envelope(5001, nullptr, "服务繁忙"), 200, false,
            QStringLiteral("服务繁忙"), QStringLiteral("未完成目标，押金已扣除"), {2, 3}},
        FinishFailure {"ClosedRetriesAfterFiveSeconds", envelope(4011, nullptr, "没有房间"), 200,
            std::nullopt, QStringLiteral("没有房间"), QStringLiteral("完成锁定目标，已离开小黑屋"), {2, 2}}),
    testkit::CaseName());

TEST_F(WriteRoomTest, TargetReachedTwiceReportsOnce)
{
    enterStay(1, 500);
    LoopbackServer::Script slow;
    slow.body = envelope(200);
    // The slow answer keeps the first report open while further words arrive, both through the
    // room and directly at the keeper. None of them may start a second report.
    slow.delayMs = 200;
    server.answer(finishPath, slow);
    room->changeWrite(1, 500);
    room->changeWrite(1, 500);
    room->moder()->changeWrite(1, 10);
    expectLeft(QStringLiteral("完成锁定目标，已离开小黑屋"));
    EXPECT_EQ(finishStatuses(), std::vector<qint64> {2});
}

// Ways out

TEST_F(WriteRoomTest, GivingUpWithoutAnAnswerKeepsTheStay)
{
    enterStay(1, 500);
    server.answerJson(finishPath, envelope(5001, nullptr, "服务繁忙"));
    try {
        // A failed give-up throws and leaves the stay fully in place, stored record and lock
        // included, so the author can try again. Only an accepted report ends it.
        waitFor(room->giveUp());
        FAIL() << "the failure reaches the dialog";
    } catch (const ApiError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("服务繁忙"));
    }
    EXPECT_TRUE(room->inRooming());
    EXPECT_TRUE(storedStay());
    EXPECT_TRUE(desk.locked);

    server.answerJson(finishPath, envelope(200));
    waitFor(room->giveUp());
    expectLeft(QStringLiteral("未完成目标，押金已扣除"));
    EXPECT_EQ(finishStatuses(), (std::vector<qint64> {3, 3}));
    EXPECT_THROW(waitFor(room->giveUp()), AppException) << "已离开小黑屋";
    // Without a stay the plain call throws, but this form returns quietly. Neither sends a
    // request, so the count stays at the two earlier reports.
    waitFor(room->giveUp(true));
    EXPECT_EQ(server.count(finishPath), 2u) << "nothing runs, nothing is reported";
}

TEST_F(WriteRoomTest, TheOfficialUnlockLeavesWithoutTheService)
{
    enterStay(3, 30);
    // Taken before unlocking, because the room lets go of its keeper on leaving and the last
    // checks still need it.
    const std::shared_ptr<WriteModer> moder = room->moder();
    waitFor(room->unlock());
    expectLeft(QStringLiteral("官方解锁成功，已离开小黑屋"));
    EXPECT_EQ(moder->message(), QStringLiteral("官方解锁成功，已离开小黑屋"));
    EXPECT_EQ(server.count(finishPath), 0u);
    // 60 minutes are twice the target, so a minute timer still running would have moved the
    // counter.
    timers.advance(60 * 60'000);
    EXPECT_EQ(moder->counter(), 0) << "the minute timer stopped";
}

struct RescueCase
{
    const char *name;
    std::string answer;
    int status;
    QString error; // empty: rescued
    // A rescue sets the count to the maximum of 3. Otherwise it follows the service's answer, or
    // keeps the old 2 if the service gave no usable one.
    qint64 rescuedAfter;
};

class RescueTest
    : public WriteRoomTest
    , public ::testing::WithParamInterface<RescueCase>
{
};

// The service isn't asked whether a rescue happened, but which room is current: if the stored room
// is no longer the current one, friends have freed the author.
TEST_P(RescueTest, AsksTheServiceForTheCurrentRoom)
{
    const RescueCase &c = GetParam();
    server.answerJson(createPath, envelope(200, roomData("0A1B2C3", 1, 500, 2, 3)));
    ASSERT_TRUE(waitFor(room->connect()));
    ASSERT_TRUE(waitFor(room->create(LockMode::writeWord, 500)));
    const std::shared_ptr<WriteModer> moder = room->moder();
    server.answerJson(currentPath, c.answer, c.status);
    QString error;
    try {
        waitFor(room->checkRescued());
    } catch (const AppException &failure) {
        error = failure.message();
    }
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(moder->info().rescued, c.rescuedAfter);
    if (c.error.isEmpty()) {
        expectLeft(QStringLiteral("好友解救成功，已离开小黑屋"));
        EXPECT_EQ(server.count(finishPath), 0u) << "a rescue takes no deposit";
    } else {
        EXPECT_TRUE(room->inRooming());
        EXPECT_TRUE(desk.locked);
        // The new count has to reach the stored record as well as the keeper, or a restart would
        // bring the old one back.
        EXPECT_EQ(WriteRoom::loadInfo()->rescued, c.rescuedAfter);
    }
}

// The stay starts as 0A1B2C3 with 2 rescues. A1B2C3 is the same room, so the stay goes on and
// takes over the service's 1, even though that is lower. Another room or code 4011 means rescued,
// but 5001 says nothing about the room and is passed on as an error.
INSTANTIATE_TEST_SUITE_P(Answers, RescueTest,
    ::testing::Values(RescueCase {"SameRoomNotYet", envelope(200, roomData("A1B2C3", 1, 500, 1, 3)), 200,
                          QStringLiteral("您的好友还未完成解救"), 1},
        RescueCase {"AnotherRoom", envelope(200, roomData("B1B2C3D", 1, 500)), 200, {}, 3},
        RescueCase {"NoRoomAnyMore", envelope(4011, nullptr, "没有房间"), 200, {}, 3},
        RescueCase {"ServiceError", envelope(5001, nullptr, "服务繁忙"), 200, QStringLiteral("服务繁忙"), 2}),
    testkit::CaseName());

TEST_F(WriteRoomTest, RescueAskedWithoutAStay)
{
    try {
        waitFor(room->checkRescued());
        FAIL();
    } catch (const AppException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("您还未进入小黑屋"));
    }
    EXPECT_EQ(server.count(currentPath), 0u);
}

// Start-up check

struct StartupCase
{
    const char *name;
    // No value means that the setting is not stored at all, which must not be mistaken for one
    // that has run out.
    std::optional<qint64> lifeTime; // relative to now
    std::string answer;
    int status;
    bool resumed;
    bool asked;
    bool awayFailure;
};

class StartupTest
    : public WriteRoomTest
    , public ::testing::WithParamInterface<StartupCase>
{
};

// Sets up what an earlier run would leave behind: the record, 120 words, an enter time 10 minutes
// back and start at login on. The life time is checked first, and the service is asked only if it
// has not run out.
TEST_P(StartupTest, ResumesOrForgetsTheStoredStay)
{
    const StartupCase &c = GetParam();
    WriteRoomInfo info
        = WriteRoomInfo::fromDto(WriteRoomInfoDto::fromJson(roomData("0A1B2C3", 1, 500, 0, 3)));
    waitFor(kv().setString(WriteRoom::infoKey, info.toJson()));
    waitFor(kv().setInt(WriteModer::valueKey, 120));
    waitFor(kv().setInt(WriteRoom::enterTimeKey, startMs / 1000 - 600));
    if (c.lifeTime)
        waitFor(kv().setInt(WriteRoom::lifeTimeKey, startMs + *c.lifeTime));
    desk.startup = true;
    server.answerJson(currentPath, c.answer, c.status);

    waitFor(room->startupCheck());

    EXPECT_EQ(room->inRooming(), c.resumed);
    EXPECT_EQ(server.count(currentPath), c.asked ? 1u : 0u);
    EXPECT_EQ(desk.calls.contains(QStringLiteral("showAwayFailure")), c.awayFailure);
    EXPECT_EQ(storedStay(), c.resumed);
    if (c.resumed) {
        EXPECT_EQ(room->moder()->counter(), 120) << "progress survives the restart";
        // Resuming grants a full new day whatever was left, but keeps the enter time, so the time
        // taken still counts from the original entry.
        EXPECT_EQ(kv().getInt(WriteRoom::lifeTimeKey), startMs + dayMs);
        EXPECT_EQ(kv().getInt(WriteRoom::enterTimeKey), startMs / 1000 - 600) << "not rewritten";
        EXPECT_TRUE(desk.locked);
    } else {
        EXPECT_FALSE(desk.locked);
        EXPECT_FALSE(kv().containsKey(WriteRoom::lifeTimeKey));
    }
    if (c.awayFailure) {
        ASSERT_TRUE(waitUntil([&] { return !desk.startup; }));
    }
}

// Only a life time in the past ends the stay without a question and shows the away failure. One 30
// days ahead, as after the clock was set back, still leads to asking. Another room or code 4011
// proves the stay over and drops it without that notice. Code 5001 and HTTP 502 prove nothing, so
// the stay resumes; otherwise a service failure would let the author out.
INSTANTIATE_TEST_SUITE_P(Matrix, StartupTest,
    ::testing::Values(StartupCase {"LifeTimeRanOut", -1, envelope(200, roomData("A1B2C3", 1, 500)), 200,
                          false, false, true},
        StartupCase {
            "SameRoom", dayMs / 2, envelope(200, roomData("A1B2C3", 1, 500, 1, 3)), 200, true, true, false},
        StartupCase {"NoLifeTimeSameRoom", std::nullopt, envelope(200, roomData("0A1B2C3", 1, 500)), 200,
            true, true, false},
        StartupCase {"ClockMovedBackStillAsks", 30 * dayMs, envelope(200, roomData("A1B2C3", 1, 500)), 200,
            true, true, false},
        StartupCase {
            "AnotherRoom", dayMs / 2, envelope(200, roomData("A1B2C3E", 1, 500)), 200, false, true, false},
        StartupCase {
            "NoRoomOnTheService", dayMs / 2, envelope(4011, nullptr, "没有房间"), 200, false, true, false},
        StartupCase {
            "ServiceErrorResumes", dayMs / 2, envelope(5001, nullptr, "服务繁忙"), 200, true, true, false},
        StartupCase {"NoAnswerResumes", std::nullopt, "<html>网关错误</html>", 502, true, true, false}),
    testkit::CaseName());

struct ReachedCase
{
    const char *name;
    int mode;
    qint64 target;
    qint64 stored; // in the kind's own unit: words, seconds, minutes
};

class ReachedBeforeRestartTest
    : public WriteRoomTest
    , public ::testing::WithParamInterface<ReachedCase>
{
};

// The target was met but the program stopped before the service heard of it.
TEST_P(ReachedBeforeRestartTest, CompletesOnReentry)
{
    // No further typing is needed here: re-entry itself has to compare the stored counter with the
    // target, or a finished stay would hang until the next change.
    const ReachedCase &c = GetParam();
    const WriteRoomInfo info
        = WriteRoomInfo::fromDto(WriteRoomInfoDto::fromJson(roomData("A1B2C3D", c.mode, c.target)));
    waitFor(kv().setString(WriteRoom::infoKey, info.toJson()));
    waitFor(kv().setInt(WriteModer::valueKey, c.stored));
    server.answerJson(currentPath, envelope(200, roomData("A1B2C3D", c.mode, c.target)));
    server.answerJson(finishPath, envelope(200));
    waitFor(room->startupCheck());
    expectLeft(QStringLiteral("完成锁定目标，已离开小黑屋"));
    EXPECT_EQ(finishStatuses(), std::vector<qint64> {2});
}

// Writing time is stored in seconds, so its 30-minute target is met at 1800; the real-time kind
// stores minutes and is met at 30.
INSTANTIATE_TEST_SUITE_P(Kinds, ReachedBeforeRestartTest,
    ::testing::Values(ReachedCase {"Words", 1, 500, 500}, ReachedCase {"WritingTime", 2, 30, 1800},
        ReachedCase {"RealTime", 3, 30, 30}),
    testkit::CaseName());

TEST_F(WriteRoomTest, StartupWithoutAReadableStayAsksNothing)
{
    waitFor(kv().setString(WriteRoom::infoKey, QStringLiteral("{damaged")));
    // This life time has run out, which alone would show the away failure. With an unreadable
    // record there is no stay to fail, so the record has to be examined first.
    waitFor(kv().setInt(WriteRoom::lifeTimeKey, startMs - 1));
    waitFor(room->startupCheck());
    EXPECT_FALSE(room->inRooming());
    EXPECT_EQ(server.count(currentPath), 0u);
    EXPECT_FALSE(desk.calls.contains(QStringLiteral("showAwayFailure")));
    EXPECT_EQ(kv().getString(WriteRoom::infoKey), QStringLiteral("{damaged")) << "kept as it was";
}

// The settings are the machine's: a stay belongs to the account that entered it.
TEST_F(WriteRoomTest, AnotherAccountsStayIsKeptForItsOwner)
{
    // The account has to be set before entering, because creating writes it into the stay's
    // record.
    waitFor(kv().setInt(setting_keys::masterUid(), 7));
    enterStay(1, 500, "A1B2C3D");
    room->changeWrite(3, 120);
    EXPECT_EQ(WriteRoom::loadInfo()->uid, 7);
    // The program quits during the stay; the next start signs in as another account.
    room.reset();
    // Destroying the room is not leaving it: the settings stay as they are, and this copy serves
    // to prove that the other account changes nothing.
    const QString storedInfo = *kv().getString(WriteRoom::infoKey);
    room = std::make_unique<WriteRoom>(desk, &client().writer(), &timers, &timers);
    waitFor(kv().setInt(setting_keys::masterUid(), 8));
    // Deliberately an answer that would drop the stay: if the room were asked about under the
    // wrong account, the record would be lost.
    server.answerJson(currentPath, envelope(4011, nullptr, "没有房间"));

    waitFor(room->startupCheck());
    EXPECT_FALSE(room->inRooming()) << "not applied to this author";
    EXPECT_EQ(server.count(currentPath), 0u) << "not asked with this account's login";
    EXPECT_FALSE(desk.calls.contains(QStringLiteral("showAwayFailure")));
    EXPECT_EQ(kv().getString(WriteRoom::infoKey), storedInfo);
    EXPECT_EQ(kv().getInt(WriteModer::valueKey), 120);
    EXPECT_TRUE(kv().containsKey(WriteRoom::enterTimeKey));
    EXPECT_TRUE(kv().containsKey(WriteRoom::lifeTimeKey));

    // Nor may this account's own stay overwrite it: refused before any deposit or change.
    server.answerJson(createPath, envelope(200, roomData("B2C3D4E", 1, 500)));
    // There is one set of keys for all accounts, so a new stay here would overwrite the owner's.
    // The refusal must come before the request, as the service takes the deposit then.
    EXPECT_THROW(waitFor(room->create(LockMode::writeWord, 500)), AppException);
    EXPECT_EQ(server.count(createPath), 1u) << "only the owner's own stay was created";
    EXPECT_EQ(kv().getString(WriteRoom::infoKey), storedInfo);
    EXPECT_TRUE(desk.startup) << "the owner's stay still starts at login";

    // The owner signs in again: the stay resumes where it was.
    waitFor(kv().setInt(setting_keys::masterUid(), 7));
    server.answerJson(currentPath, envelope(200, roomData("A1B2C3D", 1, 500)));
    waitFor(room->startupCheck());
    ASSERT_TRUE(room->inRooming());
    EXPECT_EQ(room->moder()->counter(), 120);
}

TEST_F(WriteRoomTest, AStayStoredWithoutItsAccountIsTakenByTheOneTheServiceConfirms)
{
    const WriteRoomInfo info
        = WriteRoomInfo::fromDto(WriteRoomInfoDto::fromJson(roomData("A1B2C3D", 1, 500, 0, 3)));
    ASSERT_FALSE(info.uid.has_value());
    waitFor(kv().setString(WriteRoom::infoKey, info.toJson()));
    waitFor(kv().setInt(setting_keys::masterUid(), 9));
    server.answerJson(currentPath, envelope(200, roomData("A1B2C3D", 1, 500)));
    waitFor(room->startupCheck());
    ASSERT_TRUE(room->inRooming());
    // A record without an account is open to whoever is signed in, but the service's answer
    // decides. Once the room is confirmed the account is written down, and from then on the stay
    // is closed to others.
    EXPECT_EQ(WriteRoom::loadInfo()->uid, 9);
}

// Away from the window

TEST_F(WriteRoomTest, ADayInTheBackgroundGivesTheStayUp)
{
    enterStay(1, 500);
    // All reports fail in this test, which shows the difference from giveUp: after a day away the
    // stay ends even if the service can't be told.
    server.answerJson(finishPath, envelope(5001, nullptr, "服务繁忙"));
    timers.advance(1000);
    EXPECT_TRUE(desk.calls.contains(QStringLiteral("raiseWindow")));

    room->onBackground();
    timers.advance(dayMs);
    room->onForeground();
    EXPECT_EQ(kv().getInt(WriteRoom::lifeTimeKey), timers.now() + dayMs);
    // The give-up from the first absence would fall due within this day if returning had not
    // cancelled it.
    timers.advance(dayMs);
    QCoreApplication::processEvents();
    EXPECT_TRUE(room->inRooming()) << "coming back within the day cancels the give-up";

    room->onBackground();
    EXPECT_EQ(kv().getInt(WriteRoom::lifeTimeKey), timers.now() + dayMs);
    // The give-up comes 10 s after the full day: at 9,999 ms past it the stay still holds, and one
    // more millisecond ends it. The absence is counted from the latest move to the background.
    timers.advance(dayMs + 9'999);
    QCoreApplication::processEvents();
    EXPECT_TRUE(room->inRooming());
    timers.advance(1);
    expectLeft(QStringLiteral("未完成目标，押金已扣除"));
    ASSERT_TRUE(waitUntil([&] { return desk.calls.contains(QStringLiteral("showAwayFailure")); }));
    EXPECT_EQ(finishStatuses(), std::vector<qint64> {3}) << "a failed report does not stop the leaving";
}

TEST_F(WriteRoomTest, TheLifeTimeIsRenewedEveryDayWhileLocked)
{
    // A writing-time stay is used because passing time doesn't advance it; a real-time stay of 60
    // minutes would be over long before the first renewal.
    enterStay(2, 60);
    timers.advance(dayMs);
    EXPECT_EQ(kv().getInt(WriteRoom::lifeTimeKey), startMs + 2 * dayMs);
    timers.advance(dayMs);
    EXPECT_EQ(kv().getInt(WriteRoom::lifeTimeKey), startMs + 3 * dayMs);
}

TEST_F(WriteRoomTest, ABlurBringsTheWindowBack)
{
    enterStay(1, 500);
    room->onWindowBlur();
    EXPECT_FALSE(toasts.contains(QStringLiteral("小黑屋锁定中，请勿逃离墨岚")))
        << "listening starts after 1 s";
    timers.advance(1000);
    // The raise that comes 1 s after entering is already recorded, so the list is cleared to leave
    // only what this blur causes.
    desk.calls.clear();
    room->onWindowBlur();
    EXPECT_TRUE(toasts.contains(QStringLiteral("小黑屋锁定中，请勿逃离墨岚")));
    EXPECT_EQ(desk.calls, QStringList {QStringLiteral("raiseWindow")});

    server.answerJson(finishPath, envelope(200));
    waitFor(room->giveUp());
    desk.calls.clear();
    // After leaving, a blur must do nothing, or the author would be pulled back to a window that
    // no longer locks.
    room->onWindowBlur();
    EXPECT_TRUE(desk.calls.isEmpty());
}

} // namespace
