/*
 * Checks how raw book bytes are recognised as UTF-8 or GBK and turned into text. Utf8Check is fed
 * blocks and then asked for a verdict, while a Decoder first settles its charset, through check()
 * on sample bytes or choose() directly, and then decodes or trims bytes in it. Expected bytes are
 * written out by hand or made with encodeGbk(). Table rows that need a check or a decoder build a
 * new one, so no state passes between cases.
 */
#include "module/book/import/decoder.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

namespace {

QByteArray utf8(const char *text)
{
    return QByteArray(text);
}

} // namespace

TEST(DecoderTest, Utf8CheckAcceptsWellFormedTextAndCutEndsOnly)
{
    const QByteArray chinese = QStringLiteral("第一章 风起").toUtf8();
    // C0 80 spells U+0000 in two bytes where one is enough, ED A0 80 would be U+D800, and F4 90 80
    // 80 would be U+110000, one past the last code point. The E4 literal is split because "a" is a
    // hex digit and would join the escape.
    struct Case
    {
        const char *name;
        QList<QByteArray> feeds;
        bool valid;
    } cases[] = {
        {"ascii", {utf8("abc\r\n")}, true},
        {"chinese", {chinese}, true},
        {"three-byte character cut by the end", {chinese.left(chinese.size() - 1)}, true},
        {"character split over two blocks", {chinese.left(2), chinese.mid(2)}, true},
        {"four-byte character", {QString::fromUcs4(U"😀").toUtf8()}, true},
        {"overlong two-byte form", {QByteArray("\xC0\x80")}, false},
        {"encoded surrogate", {QByteArray("\xED\xA0\x80")}, false},
        {"beyond U+10FFFF", {QByteArray("\xF4\x90\x80\x80")}, false},
        {"lead byte followed by ascii",
            {QByteArray("\xE4"
                        "a")},
            false},
        {"gbk bytes", {Decoder::encodeGbk(QStringLiteral("中文"))}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One check takes all feeds of a row: in the split row it must remember two bytes of 第
        // until the third arrives.
        Decoder::Utf8Check check;
        for (const QByteArray &feed : c.feeds)
            check.feed(feed);
        EXPECT_EQ(check.valid(), c.valid);
    }
}

// A string over data Qt does not own is the caller's const object: encoding reads it where it lies.
TEST(DecoderTest, GbkEncodingLeavesABorrowedStringWhereItLies)
{
    // Borrowed without the terminating zero, as a slice of a larger text would be.
    static const char16_t borrowed[] = {u'中', u'文', u'!'};
    struct Case
    {
        const char *name;
        QString text;
        QByteArray encoded;
    };
    // Length 2 leaves '!' outside the string, so reading on in search of a terminator would show
    // up as extra bytes.
    const Case cases[] = {
        {"raw data slice", QString::fromRawData(reinterpret_cast<const QChar *>(borrowed), 2),
            QByteArray("\xD6\xD0\xCE\xC4")},
        {"literal", QStringLiteral("AB"), QByteArray("AB")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // constData() does not detach, so a changed pointer afterwards can only come from the
        // encoding.
        const QChar *before = c.text.constData();
        EXPECT_EQ(Decoder::encodeGbk(c.text), c.encoded);
        EXPECT_EQ(c.text.constData(), before);
    }
}

TEST(DecoderTest, DecodesTheChosenCharsetAndDropsOneByteOrderMark)
{
    const QString text = QStringLiteral("《我的书》　第一章");
    Decoder gbk;
    gbk.check(Decoder::encodeGbk(text));
    EXPECT_EQ(gbk.charset(), Decoder::Charset::gbk);
    EXPECT_EQ(gbk.decode(Decoder::encodeGbk(text)), text);

    // This local hides the utf8() helper for the rest of the test, so the bytes below are built
    // with QByteArray directly.
    Decoder utf8;
    const QByteArray bom = QByteArray("\xEF\xBB\xBF");
    utf8.check(bom + text.toUtf8());
    EXPECT_EQ(utf8.charset(), Decoder::Charset::utf8);
    EXPECT_EQ(utf8.decode(bom + bom + text.toUtf8()), QChar(0xFEFF) + text) << "only one mark is dropped";
}

TEST(DecoderTest, BrokenSequencesBecomeReplacementCharacters)
{
    Decoder gbk;
    gbk.choose(Decoder::Charset::gbk);
    // 0x81 opens a two-byte GBK character but 0x20 cannot finish it, and 0xFF opens none. The
    // literal is split to keep "ab" out of the hex escape.
    const QString decoded = gbk.decode(QByteArray("\x81\x20"
                                                  "ab\xFF"));
    EXPECT_TRUE(decoded.contains(QStringLiteral("ab")));
    // Either U+FFFD or the control character U+001A passes as the replacement.
    EXPECT_TRUE(decoded.contains(QChar(0xFFFD)) || decoded.contains(QChar(0x1A))) << decoded.toStdString();

    Decoder utf8;
    utf8.choose(Decoder::Charset::utf8);
    const QString cut = utf8.decode(QByteArray("a\xE4\xB8"));
    // E4 B8 is two thirds of a character. It may become one U+FFFD or several, but nothing else
    // may follow the 'a'.
    EXPECT_TRUE(
        cut.size() > 1 && cut.startsWith(QLatin1Char('a')) && cut.count(QChar(0xFFFD)) == cut.size() - 1)
        << cut.toStdString();
}

TEST(DecoderTest, CompleteCharactersDropsOnlyACutLastCharacter)
{
    const QByteArray utf8Text = QStringLiteral("甲乙").toUtf8(); // 6 bytes
    const QByteArray gbkText = Decoder::encodeGbk(QStringLiteral("a甲乙")); // 5 bytes
    struct Case
    {
        // Cutting 甲乙 to 4 or 5 bytes must leave the 3 bytes of 甲. In GBK, 4 of the 5 bytes are
        // 'a', 甲 and a lone lead byte, so 3 remain.
        const char *name;
        Decoder::Charset charset;
        QByteArray bytes;
        QByteArray kept;
    } cases[] = {
        {"utf-8 whole", Decoder::Charset::utf8, utf8Text, utf8Text},
        {"utf-8 one byte of the last character", Decoder::Charset::utf8, utf8Text.left(4), utf8Text.left(3)},
        {"utf-8 two bytes of the last character", Decoder::Charset::utf8, utf8Text.left(5), utf8Text.left(3)},
        {"utf-8 ascii", Decoder::Charset::utf8, QByteArray("abc"), QByteArray("abc")},
        {"gbk whole", Decoder::Charset::gbk, gbkText, gbkText},
        {"gbk lead byte alone", Decoder::Charset::gbk, gbkText.left(4), gbkText.left(3)},
        {"gbk after ascii", Decoder::Charset::gbk, gbkText.left(2), gbkText.left(1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Decoder decoder;
        decoder.choose(c.charset);
        EXPECT_EQ(decoder.completeCharacters(c.bytes).toByteArray(), c.kept);
    }
}
