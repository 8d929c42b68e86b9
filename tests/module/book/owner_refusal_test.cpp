#include "module/book/owner_refusal.h"

#include <gtest/gtest.h>

// The sync engine's refusal of a gone book or volume reaches the author in the managers' words;
// any other argument error keeps its kind, name and text.
TEST(OwnerRefusalTest, NamesTheGoneOwnerInTheManagersWordsAndPassesOtherErrorsOn)
{
    struct Case
    {
        const char *name;
        QString key;
        QString expected;
        bool staysArgumentError;
    };
    const Case cases[] = {
        {"book gone", QStringLiteral("bookId"), QStringLiteral("书籍不存在或已被删除"), false},
        {"volume gone", QStringLiteral("volumeId"), QStringLiteral("分卷不存在或已被删除"), false},
        {"other argument", QStringLiteral("docAttrKey"), QStringLiteral("docAttrKey所指的文档已被删除(id:7)"),
            true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ArgumentError refusal(
            c.key, c.key + QStringLiteral("所指的文档已被删除(id:7)"), QStringLiteral("7"));
        try {
            raiseOwnerRefusal(refusal);
        } catch (const ArgumentError &error) {
            EXPECT_TRUE(c.staysArgumentError);
            EXPECT_EQ(error.name(), c.key);
            EXPECT_EQ(error.value(), QStringLiteral("7"));
            EXPECT_EQ(error.message(), c.expected);
        } catch (const AppException &error) {
            EXPECT_FALSE(c.staysArgumentError);
            EXPECT_EQ(error.message(), c.expected);
        }
    }
}
