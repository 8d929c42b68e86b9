#include "module/messager/message_client.h"
#include "module/spelling/chatter.h"
#include "module/spelling/player_center.h"
#include "module/spelling/spelling_bounds.h"
#include "testkit/race/room_fixture.h"
#include "tool/log/common_log.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(SpellingBoundsCut, KeepsShortTextsAndMarksTheCut)
{
    const QString pair = QStringLiteral("😀");
    const struct
    {
        const char *name;
        QString text;
        int limit;
        QString expected;
    } cases[] = {
        {"shorter", QStringLiteral("夜行"), 5, QStringLiteral("夜行")},
        {"exactly the length", QStringLiteral("12345"), 5, QStringLiteral("12345")},
        {"one past", QStringLiteral("123456"), 5, QStringLiteral("1234…")},
        {"markup is only characters", QStringLiteral("<b>x</b>"), 4, QStringLiteral("<b>…")},
        {"a pair across the cut goes whole", QStringLiteral("ab") + pair + QStringLiteral("cd"), 4,
            QStringLiteral("ab…")},
        {"a pair before the cut stays", pair + QStringLiteral("abcd"), 4, pair + QStringLiteral("a…")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SpellingBounds::cut(c.text, c.limit), c.expected);
    }
}

// The author's room on the real broker and the scripted race server, which publishes what a hostile
// member of the room could.
class SpellingBoundsTest : public RoomFixture
{
protected:
    qint64 first() const override { return 7021; }

    // Publishes a line of the race system after whatever was sent before it, and waits until the room
    // has it: everything before it has been handled.
    void passMarker(const std::shared_ptr<SpellingRoom> &room)
    {
        const QString marker = QStringLiteral("标记%1").arg(++markers);
        racepb::ChatSystem line;
        line.set_id(quint64(QDateTime::currentMSecsSinceEpoch()));
        line.set_text(marker.toStdString());
        server->broadcast(SpellingCodec::chatSystem, line);
        ASSERT_TRUE(waitUntil([&] { return lastContent(*room) == marker; }));
    }

    static QString lastContent(const SpellingRoom &room)
    {
        const auto &history = room.chatter().history();
        for (auto it = history.rbegin(); it != history.rend(); ++it) {
            if (const auto *line = dynamic_cast<const ChatMessage *>(it->get()))
                return line->content();
        }
        return QString();
    }

    // The chat line just before the last marker.
    static QString beforeMarker(const SpellingRoom &room)
    {
        const auto &history = room.chatter().history();
        const auto *line
            = history.size() > 1 ? dynamic_cast<const ChatMessage *>(history.end()[-2].get()) : nullptr;
        return line ? line->content() : QString();
    }

    // The lines of the day's log that contain `text`.
    static int dayLogLines(const QString &text)
    {
        CommonLog::flush();
        QFile file(CommonLog::currentLogFile());
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        return int(QString::fromUtf8(file.readAll()).count(text));
    }

    int markers = 0;
    // Outlives the room, which the fixture leaves at its end.
    RecordingCallback callback;
};

// Texts the room's members and server send are cut to their kind's length, whatever shows them.
TEST_F(SpellingBoundsTest, TextsFromTheRoomAreCutWhereTheyComeIn)
{
    const auto room = ownRoomWithOther();
    room->addSpellingCallback(&callback);
    ASSERT_TRUE(waitUntil([&] { return PlayerCenter::cached(otherUid()).has_value(); }));
    const QString longText(20'000, QChar(0x5B57));
    const QString pairs = QString(QStringLiteral("😀")).repeated(10'000);
    const auto cutTo = [](const QString &text, int length) {
        return text.size() == length && text.endsWith(QChar(0x2026))
            && !text.at(length - 2).isHighSurrogate();
    };
    const struct
    {
        const char *name;
        std::function<void()> send;
        std::function<QString()> shown;
        int length;
    } cases[] = {
        {"a player's chat line",
            [&] {
                racepb::ChatPlayer line;
                line.set_id(1);
                line.set_uid(quint64(otherUid()));
                line.set_text(longText.toStdString());
                server->broadcast(SpellingCodec::chatPlayer, line);
            },
            [&] { return beforeMarker(*room); }, SpellingBounds::chatLength},
        {"a chat line of surrogate pairs",
            [&] {
                racepb::ChatPlayer line;
                line.set_id(2);
                line.set_uid(quint64(otherUid()));
                line.set_text(pairs.toStdString());
                server->broadcast(SpellingCodec::chatPlayer, line);
            },
            [&] { return beforeMarker(*room); }, SpellingBounds::chatLength - 1},
        {"a player's new name",
            [&] {
                racepb::EventProfile profile;
                profile.set_uid(quint64(otherUid()));
                profile.set_name(longText.toStdString());
                server->broadcast(SpellingCodec::eventProfile, profile);
            },
            [&] { return PlayerCenter::fastGetPlayInfo(otherUid()).name; }, SpellingBounds::nameLength},
        {"the room's new name",
            [&] {
                racepb::EventRoom change;
                change.set_name(longText.toStdString());
                server->broadcast(SpellingCodec::eventRoom, change);
            },
            [&] { return room->record().name; }, SpellingBounds::nameLength},
        {"the room's new intro",
            [&] {
                racepb::EventRoom change;
                change.set_intro(longText.toStdString());
                server->broadcast(SpellingCodec::eventRoom, change);
            },
            [&] { return room->record().intro; }, SpellingBounds::introLength},
        {"an error's text",
            [&] {
                racepb::Error error;
                error.set_info(longText.toStdString());
                server->broadcast(SpellingCodec::error, error);
            },
            [&] { return callback.errors.value(0); }, SpellingBounds::noticeLength},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.send();
        passMarker(room);
        const QString shown = c.shown();
        EXPECT_TRUE(cutTo(shown, c.length)) << shown.size();
        EXPECT_TRUE(
            shown.startsWith(c.length == SpellingBounds::chatLength - 1 ? pairs.left(4) : longText.left(4)));
    }
}

// A message no race message needs the size of is dropped with one line in the day's log; the room and
// its push connection go on.
TEST_F(SpellingBoundsTest, AMessageTooLargeIsDroppedWithOneLogLine)
{
    const auto room = ownRoomWithOther();
    const size_t before = room->chatter().history().size();
    racepb::ChatPlayer line;
    line.set_id(3);
    line.set_uid(quint64(otherUid()));
    line.set_text(QString(1'000'000, QChar(0x5B57)).toStdString());
    server->broadcast(SpellingCodec::chatPlayer, line);
    passMarker(room);
    const auto &history = room->chatter().history();
    EXPECT_TRUE(std::none_of(history.begin() + qsizetype(before), history.end(),
        [](const MessagePtr &m) { return m->kind() == Message::Kind::text; }));
    EXPECT_EQ(dayLogLines(QStringLiteral("拼字消息过大，已丢弃 self:%1 ").arg(uid())), 1);
    EXPECT_TRUE(messager->isConnected());
}

// A room state that seats more players than the room holds is refused whole: the seats, the count and
// the profiles asked for stay those of the room.
TEST_F(SpellingBoundsTest, ASyncSeatingMoreThanTheRoomHoldsIsRefused)
{
    const auto room = ownRoomWithOther();
    ASSERT_EQ(room->record().max, 10);
    const struct
    {
        const char *name;
        int seats;
    } cases[] = {{"one past the room", 11}, {"a thousand", 1000}, {"five thousand and two", 5002}};
    int refusals = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fetched.clear();
        racepb::SyncGame state = server->sync();
        for (int i = 0; i < c.seats; ++i) {
            auto *seat = state.add_playerattrs();
            seat->set_uid(quint64(100'000 + i));
            seat->set_platform(3);
        }
        // Past its size a message is not read at all; below it the seats refuse it.
        refusals += state.ByteSizeLong() <= size_t(SpellingBounds::maxMessageBytes);
        server->broadcast(SpellingCodec::syncGame, state);
        passMarker(room);
        EXPECT_EQ(room->game().playerAttrs().size(), 2u);
        EXPECT_EQ(room->record().count, 2);
        EXPECT_TRUE(fetched.empty());
    }
    EXPECT_EQ(
        dayLogLines(QStringLiteral("拼字同步的玩家超过房间人数，已拒绝 self:%1 ").arg(uid())), refusals);

    // The room's own state still comes through.
    room->perform([room] { room->game().requestSync(); });
    ASSERT_TRUE(waitUntil([&] { return server->count(SpellingCodec::opSync) >= 1; }));
    passMarker(room);
    EXPECT_EQ(room->game().playerAttrs().size(), 2u);
}

} // namespace
