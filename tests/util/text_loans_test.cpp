#include "testkit/on_new_thread.h"
#include "util/app_exception.h"
#include "util/message_text.h"
#include "util/text_loans.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

// A chapter of `units` code units with a surrogate pair, full-width spaces and markup in it.
QString chapterOfUnits(qsizetype units)
{
    const QString piece = QStringLiteral("　　他说：\"𠀀字<b>好</b>\"。\n");
    QString text;
    while (text.size() < units)
        text += piece;
    text.truncate(units);
    return text;
}

} // namespace

// A long text of a call crosses as the ticket of its loan and arrives sharing the sender's buffer,
// unit for unit (an unpaired surrogate included); a short one is copied as before.
TEST(TextLoansTest, ALongTextCrossesAsALoanAndArrivesWhole)
{
    struct Case
    {
        const char *name;
        QString text;
        bool lent;
    };
    const Case cases[] = {
        {"chapter", chapterOfUnits(5000), true},
        {"exactly the shortest lent", chapterOfUnits(message_text::lentFrom), true},
        {"one unit short", chapterOfUnits(message_text::lentFrom - 1), false},
        {"unpaired surrogate", chapterOfUnits(3000) + QChar(0xD800) + QStringLiteral("尾"), true},
        {"empty", QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TextLoans loans;
        const nlohmann::ordered_json value = message_text::from(c.text, &loans);
        ASSERT_TRUE(value.is_binary());
        EXPECT_EQ(value.get_binary().subtype(), c.lent ? message_text::lentSubtype : message_text::subtype);
        EXPECT_TRUE(message_text::isText(value));
        EXPECT_FALSE(message_text::isBytes(value));
        EXPECT_EQ(TextLoans::lentNow(), c.lent ? 1 : 0);
        // Read on another thread, as the UI thread reads the worker's message.
        QString arrived;
        testkit::onNewThread([&] { arrived = message_text::toQString(value); });
        EXPECT_EQ(arrived, c.text);
        EXPECT_EQ(arrived.size(), c.text.size());
        if (c.lent) {
            EXPECT_EQ(arrived.constData(), c.text.constData()) << "shares the sender's buffer";
        }
        EXPECT_EQ(message_text::readable(value), nlohmann::ordered_json(c.text.toStdString()));
    }
    EXPECT_EQ(TextLoans::lentNow(), 0);
}

// A ticket read after its lender ended finds no text: reading it fails rather than giving an empty
// text, which would have been written over the chapter.
TEST(TextLoansTest, ATicketReadAfterItsLoanEndedFails)
{
    const QString text = chapterOfUnits(4096);
    nlohmann::ordered_json value;
    {
        TextLoans loans;
        value = message_text::from(text, &loans);
        TextLoans other;
        const nlohmann::ordered_json kept = message_text::from(text, &other);
        EXPECT_EQ(TextLoans::lentNow(), 2);
    }
    EXPECT_EQ(TextLoans::lentNow(), 0);
    try {
        message_text::toQString(value);
        ADD_FAILURE() << "an ended loan was read";
    } catch (const AppException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("传来的文本已失效"));
    }
    EXPECT_TRUE(message_text::readable(value).is_string());
    EXPECT_FALSE(message_text::from(text, nullptr).get_binary().subtype() == message_text::lentSubtype)
        << "without loans a text is copied";
}
