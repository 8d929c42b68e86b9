/*
 * Pins the bytes of the spelling messages. goldenCases() returns a table whose rows pair a closure
 * that fills and encodes a message with the expected hex and a closure that decodes that hex and
 * encodes it again; one test walks it in both directions. The other tests cover what the rows
 * leave out: the id in front of the body, field presence, unknown enum numbers, unpacked lists,
 * and the exception for a body that does not parse. The tests share no state, since the table is
 * rebuilt on call and the closures create their own messages.
 */
#include "module/messager/message_framing.h"
#include "proto/spelling_codec.h"
#include "util/app_exception.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

// Lets the expected bytes be written with a space between them for reading. fromHex() skips
// invalid characters instead of failing, so a typo here shows up only as a mismatch in the
// comparison.
QByteArray hexBytes(const char *hex)
{
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

// One row of the table. The two std::function members hide the message type, so rows for different
// messages fit in one vector.
struct GoldenCase
{
    const char *name;
    quint32 id;
    std::function<QByteArray()> encode;
    // The body alone, without the four id bytes that precede it in a payload.
    const char *hex;
    // Parses the bytes and writes them again.
    std::function<QByteArray(const QByteArray &)> reencode;
};

// M appears only in the body, so callers must name it. A field or presence bit lost in decoding
// goes missing from the bytes written again.
template<typename M> std::function<QByteArray(const QByteArray &)> again(quint32 id)
{
    // The id is captured by value because the closure outlives this call. decode() wants it for
    // the text of its exception.
    return
        [id](const QByteArray &bytes) { return SpellingCodec::encode(SpellingCodec::decode<M>(id, bytes)); };
}

template<typename M, typename F> std::function<QByteArray()> built(F fill)
{
    // Copies fill, since the closure runs long after built() has returned. Each run starts from a
    // fresh message, so no field carries over from an earlier one.
    return [fill] {
        M message;
        fill(message);
        return SpellingCodec::encode(message);
    };
}

// To read the hex, split each tag byte into field number * 8 + wire type, where 0 is a varint and
// 2 is a length followed by that many bytes. 0A is field 1 with a length, 10 is field 2 as a
// varint. A field that was set is written even when it holds its default, so disconnect false
// gives 10 00 and not nothing.
std::vector<GoldenCase> goldenCases()
{
    using namespace spellingpb;
    return {
        {"Error with every field", SpellingCodec::error, built<Error>([](Error &m) {
             m.set_info("x");
             m.set_disconnect(true);
             m.set_deviceid("d");
         }),
            "0A 01 78 10 01 1A 01 64", again<Error>(1000)},
        {"Error with disconnect false present", SpellingCodec::error,
            built<Error>([](Error &m) { m.set_disconnect(false); }), "10 00", again<Error>(1000)},
        {"SyncGame running and finished", SpellingCodec::syncGame, built<SyncGame>([](SyncGame &m) {
             m.set_owner(7);
             m.set_condition("500");
             // Varints carry seven bits per byte, lowest first: E8 07 is 104 + 7 * 128 = 1000, and
             // 600 below becomes D8 04, 88 + 4 * 128.
             m.set_buildtime(1000);
             m.set_preparetimeout(600);
             // Zero and false are set on purpose: they must appear as 28 00 and 30 00, which a
             // receiver can tell from a field that was left out.
             m.set_autostarttime(0);
             m.set_autostartrepeat(false);
             m.set_disablechat(true);
             m.set_lifecycle(running);
             auto *attr = m.add_playerattrs();
             attr->set_uid(7);
             attr->set_platform(3);
             attr->set_isleave(false);
             attr->set_isprepare(true);
             auto *record = m.add_playerrecords();
             record->set_uid(7);
             record->set_words(12);
             // Both numbers share one packed field: 5A 03 announces three bytes, 09 for the first
             // and AC 02 for 300, 44 + 2 * 128.
             m.add_audiences(9);
             m.add_audiences(300);
             m.mutable_start()->set_starttime(5);
             m.mutable_end()->set_finishtime(6);
             m.mutable_end()->set_totaltime(60);
             auto *rank = m.mutable_end()->add_ranks();
             rank->set_uid(7);
             // A negative number is sign-extended to 64 bits and takes ten bytes, FD through 01. A
             // zigzag type would write 05 here, so changing the field's type breaks this row.
             rank->set_lingchange(-3);
         }),
            "08 07 12 03 35 30 30 18 E8 07 20 D8 04 28 00 30 00 38 01 40 01"
            " 4A 08 08 07 10 03 18 00 20 01 52 04 08 07 10 0C 5A 03 09 AC 02 62 02 08 05"
            " 6A 13 08 06 10 3C 1A 0D 08 07 10 FD FF FF FF FF FF FF FF FF 01",
            again<SyncGame>(1001)},
        {"EventJoin half way", SpellingCodec::eventJoin, built<EventJoin>([](EventJoin &m) {
             m.set_uid(7);
             m.set_platform(3);
             m.set_systemhint("h");
             m.set_jointype(halfJoin);
             m.mutable_playerattr()->set_uid(7);
             // Only uid and isleave are set, so the nested message is four bytes long and platform
             // and isprepare leave no trace in it.
             m.mutable_playerattr()->set_isleave(true);
             m.mutable_playerrecord()->set_uid(7);
             m.mutable_playerrecord()->set_words(0);
         }),
            "08 07 10 03 1A 01 68 20 01 2A 04 08 07 18 01 32 04 08 07 10 00", again<EventJoin>(1002)},
        {"EventReconnect", SpellingCodec::eventReconnect, built<EventReconnect>([](EventReconnect &m) {
             m.set_uid(7);
             m.set_platform(3);
             m.set_deviceid("a");
             m.set_devicename("b");
         }),
            "08 07 10 03 1A 01 61 22 01 62", again<EventReconnect>(1003)},
        {"EventProfile name and gender 0", SpellingCodec::eventProfile,
            built<EventProfile>([](EventProfile &m) {
                m.set_uid(7);
                m.set_name("n");
                // Gender 0 is written as 20 00, so it reads as a value that was sent, while field
                // 3 is skipped altogether.
                m.set_gender(0);
            }),
            "08 07 12 01 6E 20 00", again<EventProfile>(1004)},
        {"EventRoom only an empty password", SpellingCodec::eventRoom,
            built<EventRoom>([](EventRoom &m) { m.set_password(""); }), "22 00", again<EventRoom>(1005)},
        {"EventAutoStart off", SpellingCodec::eventAutoStart,
            built<EventAutoStart>([](EventAutoStart &m) { m.set_time(0); }), "08 00",
            again<EventAutoStart>(1006)},
        {"EventAutoStart repeat only", SpellingCodec::eventAutoStart,
            built<EventAutoStart>([](EventAutoStart &m) { m.set_repeat(true); }), "10 01",
            again<EventAutoStart>(1006)},
        {"EventAutoStartFail", SpellingCodec::eventAutoStartFail,
            built<EventAutoStartFail>([](EventAutoStartFail &m) { m.set_systemtext("t"); }), "0A 01 74",
            again<EventAutoStartFail>(1007)},
        {"EventCondition", SpellingCodec::eventCondition,
            built<EventCondition>([](EventCondition &m) { m.set_condition("30"); }), "0A 02 33 30",
            again<EventCondition>(1008)},
        {"EventPrepare cancelled", SpellingCodec::eventPrepare, built<EventPrepare>([](EventPrepare &m) {
             m.set_uid(7);
             m.set_action(false);
         }),
            "08 07 10 00", again<EventPrepare>(1009)},
        {"EventRemind", SpellingCodec::eventRemind, built<EventRemind>([](EventRemind &) {}), "",
            again<EventRemind>(1010)},
        {"EventOwner", SpellingCodec::eventOwner, built<EventOwner>([](EventOwner &m) {
             m.set_uid(7);
             m.set_reason(2);
             m.set_systemtext("s");
         }),
            "08 07 10 02 1A 01 73", again<EventOwner>(1011)},
        {"EventLeave kicked", SpellingCodec::eventLeave, built<EventLeave>([](EventLeave &m) {
             m.set_uid(7);
             m.set_type(ownerKick);
             m.set_info("i");
             m.set_systemhint("h");
         }),
            "08 07 10 03 1A 01 69 22 01 68", again<EventLeave>(1012)},
        {"EventAsPlayer owner", SpellingCodec::eventAsPlayer, built<EventAsPlayer>([](EventAsPlayer &m) {
             m.set_uid(7);
             m.set_platform(3);
             m.set_owner(true);
         }),
            "08 07 10 03 18 01", again<EventAsPlayer>(1013)},
        {"EventClearing", SpellingCodec::eventClearing,
            built<EventClearing>([](EventClearing &m) { m.set_ling(1234); }), "08 D2 09",
            again<EventClearing>(1014)},
        {"Online", SpellingCodec::online, built<Online>([](Online &m) {
             // D9 36 is 89 + 54 * 128 = 7001.
             m.set_uid(7001);
             m.set_deviceid("dev");
         }),
            "08 D9 36 12 03 64 65 76", again<Online>(1101)},
        {"OpSync", SpellingCodec::opSync, built<OpSync>([](OpSync &m) { m.set_uid(7); }), "08 07",
            again<OpSync>(1102)},
        {"OpRoom clearing the password", SpellingCodec::opRoom, built<OpRoom>([](OpRoom &m) {
             m.set_uid(7);
             // The present but empty text is written as 2A 00, which is how a request to clear the
             // password differs from one that does not mention it.
             m.set_password("");
         }),
            "08 07 2A 00", again<OpRoom>(1103)},
        {"OpAutoStart off", SpellingCodec::opAutoStart, built<OpAutoStart>([](OpAutoStart &m) {
             m.set_uid(7);
             m.set_timing(0);
         }),
            "08 07 10 00", again<OpAutoStart>(1104)},
        {"OpAutoStart repeat only", SpellingCodec::opAutoStart, built<OpAutoStart>([](OpAutoStart &m) {
             m.set_uid(7);
             // No timing is set, so no field 2 appears. The row above has 10 00 in that place,
             // which means off.
             m.set_repeat(true);
         }),
            "08 07 18 01", again<OpAutoStart>(1104)},
        {"OpCondition", SpellingCodec::opCondition, built<OpCondition>([](OpCondition &m) {
             m.set_uid(7);
             m.set_condition("500");
         }),
            "08 07 12 03 35 30 30", again<OpCondition>(1105)},
        {"OpKick", SpellingCodec::opKick, built<OpKick>([](OpKick &m) {
             m.set_uid(7);
             m.set_targetuid(8);
         }),
            "08 07 10 08", again<OpKick>(1107)},
        {"OpTransferOwner", SpellingCodec::opTransferOwner, built<OpTransferOwner>([](OpTransferOwner &m) {
             m.set_uid(7);
             // The body equals the one of OpKick above; only the id in front of it tells the two
             // requests apart.
             m.set_targetuid(8);
         }),
            "08 07 10 08", again<OpTransferOwner>(1108)},
        {"OpPrepare", SpellingCodec::opPrepare, built<OpPrepare>([](OpPrepare &m) {
             m.set_uid(7);
             m.set_action(true);
         }),
            "08 07 10 01", again<OpPrepare>(1109)},
        {"OpRemind", SpellingCodec::opRemind, built<OpRemind>([](OpRemind &m) { m.set_uid(7); }), "08 07",
            again<OpRemind>(1110)},
        {"OpStart", SpellingCodec::opStart, built<OpStart>([](OpStart &m) { m.set_uid(7); }), "08 07",
            again<OpStart>(1111)},
        {"OpLeave", SpellingCodec::opLeave, built<OpLeave>([](OpLeave &m) { m.set_uid(7); }), "08 07",
            again<OpLeave>(1112)},
        {"RecordWord", SpellingCodec::recordWord, built<RecordWord>([](RecordWord &m) {
             m.set_uid(7);
             m.set_words(503);
         }),
            "08 07 10 F7 03", again<RecordWord>(1200)},
        {"ChatWithdraw", SpellingCodec::chatWithdraw, built<ChatWithdraw>([](ChatWithdraw &m) {
             // Qualified because a bare system would clash with the C library function of that
             // name.
             m.set_type(spellingpb::system);
             m.set_id(10);
             m.set_withdrawid(11);
             m.set_withdrawuid(7);
             m.set_info("i");
         }),
            "08 01 10 0A 18 0B 20 07 2A 01 69", again<ChatWithdraw>(1300)},
        {"ChatSystem", SpellingCodec::chatSystem, built<ChatSystem>([](ChatSystem &m) {
             m.set_id(1);
             // One character but three bytes in UTF-8, and the length byte 03 counts bytes.
             m.set_text("你");
         }),
            "08 01 12 03 E4 BD A0", again<ChatSystem>(1310)},
        {"ChatPlayer with mentions", SpellingCodec::chatPlayer, built<ChatPlayer>([](ChatPlayer &m) {
             m.set_id(1);
             m.set_uid(7);
             m.add_atuids(1);
             m.add_atuids(2);
             m.set_text("x");
         }),
            "08 01 10 07 1A 02 01 02 22 01 78", again<ChatPlayer>(1320)},
    };
}

} // namespace

// Both sides are compared as spaced hex text, so a failure prints readable bytes, and EXPECT lets
// the remaining rows run after a mismatch.
TEST(SpellingCodecTest, EveryMessageWritesTheBytesOfItsTable)
{
    for (const GoldenCase &c : goldenCases()) {
        SCOPED_TRACE(c.name);
        const QByteArray expected = hexBytes(c.hex);
        EXPECT_EQ(c.encode().toHex(' '), expected.toHex(' '));
        // Starts from the expected bytes and not from the output of encode(), so reading is
        // checked even when writing already failed.
        EXPECT_EQ(c.reencode(expected).toHex(' '), expected.toHex(' '));
    }
}

TEST(SpellingCodecTest, ThePayloadIsTheBigEndianIdBeforeTheBody)
{
    spellingpb::OpAutoStart message;
    message.set_uid(7);
    message.set_timing(0);
    QByteArray payload;
    // Both steps append, so the id has to go in first. 1104 is 4 * 256 + 80, hence 00 00 04 50.
    writeAppendInt(SpellingCodec::opAutoStart, payload);
    payload.append(SpellingCodec::encode(message));
    EXPECT_EQ(payload, hexBytes("00 00 04 50 08 07 10 00"));
}

TEST(SpellingCodecTest, PresenceIsExactAndUnknownEnumsReadAsTheFirstValue)
{
    const auto room = SpellingCodec::decode<spellingpb::EventRoom>(1005, hexBytes("22 00"));
    EXPECT_TRUE(room.has_password());
    EXPECT_FALSE(room.has_name());
    EXPECT_FALSE(room.has_intro());

    // 09 is no known leave type. The field falls back to manual and the rest of the message is
    // still read.
    const auto leave = SpellingCodec::decode<spellingpb::EventLeave>(1012, hexBytes("08 07 10 09"));
    EXPECT_EQ(leave.type(), spellingpb::manual);
    EXPECT_EQ(leave.uid(), 7u);

    // Only the owner is in the body. The nested start and end report absent, and the missing
    // lifecycle reads as prepare.
    const auto sync = SpellingCodec::decode<spellingpb::SyncGame>(1001, hexBytes("08 07"));
    EXPECT_FALSE(sync.has_start());
    EXPECT_FALSE(sync.has_end());
    EXPECT_EQ(sync.lifecycle(), spellingpb::prepare);

    // An unpacked list of audiences from another sender is read as well.
    const auto unpacked = SpellingCodec::decode<spellingpb::SyncGame>(1001, hexBytes("58 09 58 0A"));
    // Here each number has its own tag 58, field 11 as a varint, where encode() writes a single
    // 5A. The size is asserted first because audiences(1) needs a second element.
    ASSERT_EQ(unpacked.audiences_size(), 2);
    EXPECT_EQ(unpacked.audiences(1), 10u);
}

TEST(SpellingCodecTest, BodiesThatDoNotDecodeAreRefusedWithTheirId)
{
    // The first body promises five bytes and has one, the second ends on a byte whose high bit
    // announces another, and the third announces a nested message of one byte that never comes.
    const struct
    {
        const char *name;
        const char *hex;
    } cases[] = {
        {"length past the end", "0A 05 61"},
        {"varint cut short", "08 FF"},
        {"message cut short", "62 01"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            SpellingCodec::decode<spellingpb::SyncGame>(1001, hexBytes(c.hex));
            // Reached only when decode() returns instead of throwing.
            ADD_FAILURE() << "decoded";
        } catch (const AppException &error) {
            // The number in the text is the id handed to decode(), which tells a reader of the
            // message which kind of body failed.
            EXPECT_EQ(error.message(), QStringLiteral("拼字消息无法解析：1001"));
        }
    }
}
