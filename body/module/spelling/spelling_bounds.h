#pragma once

#include <QString>

namespace google::protobuf {
class Message;
}
struct PlayerInfo;
struct SpellingHasRoomDto;

// What the race takes from others, bounded once where it comes in: any member of a room can publish
// to the room's topic, and the race service's answers are outside input too. A text past its length
// is cut, its last kept character "…", before anything shows it; a message past its size is not
// read at all.
class SpellingBounds
{
public:
    // A received message body larger than this is dropped.
    static constexpr qsizetype maxMessageBytes = 64 * 1024;

    // Characters (UTF-16 code units) kept of each kind of text.
    // A player's chat line: what a client may send.
    static constexpr int chatLength = 150;
    // A player's or a room's name.
    static constexpr int nameLength = 40;
    // A room's introduction.
    static constexpr int introLength = 60;
    // The race server's own texts: chat lines, hints, notices and errors.
    static constexpr int noticeLength = 300;
    // A picture's address.
    static constexpr int addressLength = 2048;
    // Anything else: device ids and names, targets, passwords.
    static constexpr int otherLength = 128;

    // `text` when it has at most `limit` characters, else its first characters and "…", `limit` in
    // all (a surrogate pair is kept whole or not at all).
    static QString cut(const QString &text, int limit);
    // Every text field of a received race message cut to the length of its kind.
    static void cutTexts(google::protobuf::Message &message);
    // A player's profile and a room's record as the race service answered them.
    static PlayerInfo cutProfile(PlayerInfo info);
    static void cutRecord(SpellingHasRoomDto &record);
};
