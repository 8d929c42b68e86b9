#include "entity/sync/document/document_message.h"

#include <gtest/gtest.h>

namespace {

// A long text of its own on the heap, as a chapter arrives.
QString longChapterText(const QString &piece)
{
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += piece;
    return text;
}

} // namespace

// A row crosses to the other thread and comes back with its columns in order and every text unit
// for unit: whatever the row holds is stored as it was written.
TEST(DocumentMessageTest, ColumnMapRoundTripKeepsOrderAndEveryText)
{
    struct Case
    {
        const char *name;
        QString text;
    };
    const Case cases[] = {
        {"empty", QString()},
        {"full-width and markup", QStringLiteral("　　他说：“<b>走</b>。”\n")},
        {"four-byte characters", QString::fromUtf8("\xF0\xA0\x80\x80\xF0\x9F\x98\x80 𠀀")},
        {"lone high surrogate", QString(QChar(0xD83D)) + QStringLiteral("尾")},
        {"lone low surrogate", QStringLiteral("头") + QString(QChar(0xDE00))},
        {"embedded NUL", QStringLiteral("前") + QString(QChar(0)) + QStringLiteral("后")},
        {"long chapter", longChapterText(QStringLiteral("第一章 夜雨𠀀。"))},
    };
    for (const Case &c : cases) {
        ColumnMap map;
        map.insert(QStringLiteral("id"), QVariant::fromValue<qint64>(7));
        map.insert(QStringLiteral("content"), c.text);
        map.insert(QStringLiteral("wordCount"), QVariant::fromValue<qint64>(c.text.size()));
        map.insert(QStringLiteral("title"), c.text.left(40));
        map.insert(QStringLiteral("archive"), true);
        map.insert(QStringLiteral("ratio"), 0.25);
        map.insert(QStringLiteral("cover"), QByteArray("\x00\xff", 2));
        map.insert(QStringLiteral("pid"), QVariant());

        const document_message::Value sent = document_message::fromColumnMap(map);
        ASSERT_TRUE(sent.is_object()) << c.name;
        const ColumnMap back = document_message::toColumnMap(sent);

        EXPECT_EQ(back.keys(), map.keys()) << c.name;
        EXPECT_EQ(back.value(QStringLiteral("content")).toString(), c.text) << c.name;
        EXPECT_EQ(back.value(QStringLiteral("content")).toString().size(), c.text.size()) << c.name;
        EXPECT_EQ(back.value(QStringLiteral("title")).toString(), c.text.left(40)) << c.name;
        EXPECT_EQ(back.value(QStringLiteral("id")).toLongLong(), 7) << c.name;
        EXPECT_EQ(back.value(QStringLiteral("wordCount")).toLongLong(), c.text.size()) << c.name;
        EXPECT_EQ(back.value(QStringLiteral("archive")), QVariant(true)) << c.name;
        EXPECT_EQ(back.value(QStringLiteral("ratio")).toDouble(), 0.25) << c.name;
        EXPECT_EQ(back.value(QStringLiteral("cover")).toByteArray(), QByteArray("\x00\xff", 2)) << c.name;
        EXPECT_FALSE(back.value(QStringLiteral("pid")).isValid()) << c.name;
    }
}

// The rows of one message are read against the row before: the same keys in the same order share
// its key list; any other row is read whole, with its own keys and values.
TEST(DocumentMessageTest, RowsReadAgainstThePreviousRowKeepTheirOwnKeysAndValues)
{
    using Value = document_message::Value;
    const ColumnMap previous
        = document_message::toColumnMap(Value {{"id", 1}, {"content", "甲"}, {"wordCount", 1}});
    struct Case
    {
        const char *name;
        Value row;
        bool shares;
    };
    const Case cases[] = {
        {"the same keys", Value {{"id", 2}, {"content", "乙𠀀"}, {"wordCount", 3}}, true},
        {"the same keys in another order", Value {{"content", "丙"}, {"id", 3}, {"wordCount", 1}}, false},
        {"one key fewer", Value {{"id", 4}, {"content", "丁"}}, false},
        {"one key more", Value {{"id", 5}, {"content", "戊"}, {"wordCount", 1}, {"updatedAt", 9}}, false},
        {"another key in the same place", Value {{"id", 6}, {"title", "己"}, {"wordCount", 1}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ColumnMap read = document_message::toColumnMap(c.row, previous);
        EXPECT_EQ(read, document_message::toColumnMap(c.row));
        EXPECT_EQ(read.keys().constData() == previous.keys().constData(), c.shares);
    }
    EXPECT_THROW(document_message::toColumnMap(Value::array({1}), previous), std::exception);
}
