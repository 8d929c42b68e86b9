/*
 * Checks the four-byte message id that goes in front of a body and the topic filters that choose a
 * subscriber's messages. Writing appends the id with its highest byte first; reading takes it off
 * the front and leaves the body.
 */
#include "module/messager/message_framing.h"
#include "module/messager/message_subscriber.h"

#include <stdexcept>

#include <gtest/gtest.h>

TEST(MessageFramingTest, IdsRoundTripBigEndianBeforeTheBody)
{
    struct Case
    {
        const char *name;
        quint32 id;
        QByteArray bytes;
    };
    // The lengths are given because the bytes contain zeros, which would otherwise end the text
    // early. Id 102 is 0x66, so it travels as 00 00 00 66.
    const Case cases[] = {
        {"zero", 0, QByteArray("\x00\x00\x00\x00", 4)},
        {"push id", 102, QByteArray("\x00\x00\x00\x66", 4)},
        {"every byte distinct", 0x01020304, QByteArray("\x01\x02\x03\x04", 4)},
        {"top bit set", 0xFFFFFFFE, QByteArray("\xff\xff\xff\xfe", 4)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray payload;
        writeAppendInt(c.id, payload);
        EXPECT_EQ(payload, c.bytes);
        // Length 5 keeps the zero after "body", showing that a body may hold zero bytes.
        payload.append("body\x00", 5);
        EXPECT_EQ(readAndRemoveInt(payload), c.id);
        EXPECT_EQ(payload, QByteArray("body\x00", 5));
    }
}

TEST(MessageFramingTest, FewerThanFourBytesAreRefused)
{
    for (int size = 0; size < 4; ++size) {
        SCOPED_TRACE(size);
        QByteArray payload(size, '\x01');
        EXPECT_THROW(readAndRemoveInt(payload), std::out_of_range);
        // A refused payload must keep its bytes: the length check comes before anything is
        // removed.
        EXPECT_EQ(payload.size(), size);
    }
}

TEST(MessageFramingTest, TopicFiltersFollowTheWildcardRules)
{
    struct Case
    {
        const char *name;
        const char *filter;
        const char *topic;
        bool matches;
    };
    // The hash also matches its parent level, so "p/7/#" takes "p/7" itself, while a plus stands
    // for exactly one level.
    const Case cases[] = {
        {"hash covers the parent level", "p/7/#", "p/7", true},
        {"hash covers deeper levels", "p/7/#", "p/7/s/x", true},
        {"another account", "p/7/#", "p/8/s", false},
        {"plus is one level", "room/+/player", "room/12/player", true},
        {"plus is not two levels", "room/+/player", "room/1/2/player", false},
        {"exact text", "p/7/s", "p/7/s", true},
        {"shorter topic", "p/7/s", "p/7", false},
        {"longer topic", "p/7", "p/7/s", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            MessageSubscriber::filterMatches(QString::fromLatin1(c.filter), QString::fromLatin1(c.topic)),
            c.matches);
    }
}
