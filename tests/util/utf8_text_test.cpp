#include "util/message_text.h"
#include "util/utf8_text.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

const QChar bom(0xFEFF);

} // namespace

// A stored or received text comes back with every character it had: a leading U+FEFF is the
// text's own, not a byte-order mark to drop. Bytes that are not UTF-8 become U+FFFD as with fromUtf8.
TEST(Utf8TextTest, DecodesEveryCharacterAndReplacesBrokenBytes)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString text;
    };
    const QList<Case> cases {
        {"leading mark", QByteArray("\xEF\xBB\xBF") + "第一章", bom + QStringLiteral("第一章")},
        {"the mark alone", QByteArray("\xEF\xBB\xBF"), QString(bom)},
        {"two leading marks", QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF") + "a", QString(bom) + bom + 'a'},
        {"mark inside", QByteArray("a\xEF\xBB\xBF") + "b", QStringLiteral("a") + bom + 'b'},
        {"surrogate pair", QByteArray("\xF0\xA0\x80\x80") + "字", QStringLiteral("𠀀字")},
        {"empty", QByteArray(), QString()},
        {"not UTF-8", QByteArray("\xFF") + "b", QString(QChar(0xFFFD)) + 'b'},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8_text::decode(c.bytes), c.text);
    }
    // Broken bytes read as they did before.
    for (const QByteArray &broken :
        {QByteArray("a\xE5\xAD"), QByteArray("\xC0\xAF"), QByteArray("\xED\xA0\x80z")}) {
        EXPECT_EQ(utf8_text::decode(broken), QString::fromUtf8(broken)) << broken.toHex().toStdString();
    }
}

// Bytes count as UTF-8 exactly when decoding and encoding again gives them back unchanged, so that
// they may be written out without the round trip.
TEST(Utf8TextTest, ValidBytesAreThoseThatComeBackUnchanged)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool valid;
    };
    const QList<Case> cases {
        {"empty", QByteArray(), true},
        {"ASCII and a zero byte", QByteArray("a\0b", 3), true},
        {"CJK and full-width space", QByteArray("第一章　正文"), true},
        {"leading mark", QByteArray("\xEF\xBB\xBF") + "a", true},
        {"two-byte edges", QByteArray("\xC2\x80\xDF\xBF"), true},
        {"three-byte edges", QByteArray("\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF"), true},
        {"noncharacters", QByteArray("\xEF\xB7\x90\xEF\xBF\xBE\xF0\x9F\xBF\xBE"), true},
        {"four-byte edges", QByteArray("\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"), true},
        {"stray continuation byte", QByteArray("a\x80"), false},
        {"overlong slash", QByteArray("\xC0\xAF"), false},
        {"overlong three-byte", QByteArray("\xE0\x9F\xBF"), false},
        {"encoded high surrogate", QByteArray("\xED\xA0\x80"), false},
        {"encoded pair of surrogates", QByteArray("\xED\xA0\xBD\xED\xB8\x80"), false},
        {"past U+10FFFF", QByteArray("\xF4\x90\x80\x80"), false},
        {"lead byte F5", QByteArray("\xF5\x80\x80\x80"), false},
        {"cut at the end", QByteArray("\xE5\xAD"), false},
        {"cut before a character", QByteArray("\xE5\xAD") + "字", false},
        {"FF byte", QByteArray("\xFF"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8_text::isValid(c.bytes), c.valid);
        EXPECT_EQ(utf8_text::decode(c.bytes).toUtf8() == c.bytes, c.valid);
    }
}

// A text that crossed between the threads as a plain string keeps its leading U+FEFF too.
TEST(Utf8TextTest, APlainMessageStringKeepsItsLeadingMark)
{
    const QString text = bom + QStringLiteral("　　正文");
    EXPECT_EQ(message_text::toQString(nlohmann::ordered_json(text.toStdString())), text);
    EXPECT_EQ(message_text::toQString(message_text::from(text)), text);
}

// A string over data Qt does not own is the caller's const object, which another thread may be
// reading: making a message of it reads it where it lies.
TEST(Utf8TextTest, AMessageOfABorrowedStringLeavesItWhereItLies)
{
    // Borrowed without the terminating zero, as a slice of a larger text would be.
    static const char16_t borrowed[] = {u'第', u'一', 0xD840, 0xDC00, u'章'};
    struct Case
    {
        const char *name;
        QString text;
    };
    const Case cases[] = {
        {"raw data slice", QString::fromRawData(reinterpret_cast<const QChar *>(borrowed), 4)},
        {"literal", QStringLiteral("　　正文")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QChar *before = c.text.constData();
        EXPECT_EQ(message_text::toQString(message_text::from(c.text)), c.text);
        EXPECT_EQ(c.text.constData(), before);
    }
}
