/*
 * Checks where a chat list stands after it opens, gains messages, changes its row heights or loses
 * a message. The fixture's builder turns each message into a label 40 high, so scroll ranges can
 * be worked out exactly, and it notes the messages built as the first row. Scrolling settles
 * through the event loop, so tests wait for the bar to reach a position before they go on.
 */
#include "widget/list/chat_list.h"

#include <QLabel>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ChatListTest : public ::testing::Test
{
protected:
    void make(QList<QVariant> initial)
    {
        // The flag tells the builder that the row is the topmost one; the texts that came with it
        // are kept in the order they were built.
        _chat = std::make_unique<ChatList>(std::move(initial), [this](const QVariant &message, bool first) {
            auto *row = new QLabel(message.toString());
            row->setFixedHeight(40);
            if (first)
                _firsts.append(message.toString());
            return row;
        });
        _chat->resize(300, 400);
        _chat->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(_chat.get()));
    }

    // Numbers run from `from` to from + count - 1, so messages(30, 1) continues messages(0, 30)
    // without a repeat.
    static QList<QVariant> messages(int from, int count)
    {
        QList<QVariant> list;
        for (int i = from; i < from + count; ++i)
            list << QStringLiteral("消息%1").arg(i);
        return list;
    }

    QScrollBar *bar() const { return _chat->verticalScrollBar(); }
    // A list too short to scroll has both value and maximum at 0; the first condition keeps it
    // from passing as scrolled to the end.
    bool atEnd() const { return bar()->maximum() > 0 && bar()->value() == bar()->maximum(); }

    std::unique_ptr<ChatList> _chat;
    QStringList _firsts;
};

TEST_F(ChatListTest, OpensAtTheNewestMessage)
{
    make(messages(0, 30));
    ASSERT_TRUE(QTest::qWaitFor([&] { return atEnd(); }, 5000));
    // One entry: just the oldest of the thirty rows was built as the first.
    EXPECT_EQ(_firsts, QStringList {QStringLiteral("消息0")});
}

TEST_F(ChatListTest, AnEmptyChatJumpsToTheEndWhenItsFirstRowsAreBuilt)
{
    make({});
    EXPECT_EQ(bar()->value(), 0);
    // No scroll call follows: going from empty to filled is enough to reach the end.
    _chat->addNewDataList(messages(0, 30));
    ASSERT_TRUE(QTest::qWaitFor([&] { return atEnd(); }, 5000));
}

TEST_F(ChatListTest, FollowsNewMessagesOnlyNearTheEnd)
{
    make(messages(0, 30));
    ASSERT_TRUE(QTest::qWaitFor([&] { return atEnd(); }, 5000));
    // Near the end: a new message is brought into view.
    bar()->setValue(bar()->maximum() - 60);
    _chat->addNewDataList(messages(30, 1));
    // Adding and following are separate steps; this one decides by the distance to the end.
    _chat->tryScrollToLatest();
    ASSERT_TRUE(QTest::qWaitFor([&] { return atEnd(); }, 5000));
    // Reading older messages: the position stays.
    bar()->setValue(bar()->maximum() - 400);
    const int reading = bar()->value();
    _chat->addNewDataList(messages(31, 1));
    _chat->tryScrollToLatest();
    // That nothing moves cannot be waited for, so a scroll already queued gets its chance to run
    // before the position is compared.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar()->value(), reading);
    EXPECT_GT(_chat->distanceToEnd(), ChatList::followDistance);
}

// Rows that grow after they were built (laid out late, their text wrapped anew) and a list that
// changes its size keep a reader at the end there; one reading older lines stays where it reads.
TEST_F(ChatListTest, AReaderAtTheEndStaysThereWhenTheRowsGrowLater)
{
    make(messages(0, 30));
    ASSERT_TRUE(QTest::qWaitFor([&] { return atEnd(); }, 5000));
    const int built = bar()->maximum();
    _chat->rowAt(29)->setFixedHeight(240);
    // The row grows from 40 to 240, which adds 200 to the range.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar()->maximum() == built + 200; }, 5000));
    EXPECT_TRUE(atEnd());
    _chat->resize(300, 260);
    // The view loses 140 of its height, so the range gains as much: 200 + 140 = 340.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar()->maximum() == built + 340; }, 5000));
    EXPECT_TRUE(atEnd());

    bar()->setValue(0);
    _chat->rowAt(28)->setFixedHeight(240);
    // Another row grows by 200, making 540, but the reader is at the top and must stay there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar()->maximum() == built + 540; }, 5000));
    EXPECT_EQ(bar()->value(), 0);
}

TEST_F(ChatListTest, RemoveTakesTheLaterOfTwoEqualMessages)
{
    make({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")});
    // Searched from the end: of the rows 0 and 2 that hold "a", row 2 goes.
    _chat->removeData(QStringLiteral("a"));
    EXPECT_EQ(_chat->shownMessages(),
        (QList<QVariant> {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(_chat->rowCount(), 3);
    // A message that is not shown changes nothing.
    _chat->removeData(QStringLiteral("x"));
    EXPECT_EQ(_chat->rowCount(), 3);
    _chat->removeData(QStringLiteral("a"));
    EXPECT_EQ(static_cast<QLabel *>(_chat->rowAt(0))->text(), QStringLiteral("b"));
    // With the top row gone, "b" is built anew as the first row, which the builder's record shows.
    EXPECT_EQ(_firsts.last(), QStringLiteral("b"));
}

} // namespace
