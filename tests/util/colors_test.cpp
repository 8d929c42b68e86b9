/*
 * Checks the colour text conversions of HexColor and Colors, and the enum text helpers, against
 * fixed expected values. The two parsers treat alpha differently: HexColor fills in FF for six
 * digits, while Colors::hexStr2Color leaves it at zero. Text that cannot be parsed is reported by
 * throwing AppException.
 */
#include "util/app_enums.h"
#include "util/app_exception.h"
#include "util/color/colors.h"
#include "util/color/hex_color.h"

#include <gtest/gtest.h>

TEST(ColorsTest, ParseHexStr)
{
    // The # is optional. Six digits get alpha FF, so #45d193 becomes 0xFF45D193; eight digits keep
    // their own alpha, as 0D does here.
    const std::pair<const char *, quint32> cases[] = {
        {"#45d193", 0xFF45D193u},
        {"ff7951", 0xFFFF7951u},
        {"#0D242A39", 0x0D242A39u},
        {"0D242A39", 0x0D242A39u},
        {"#000000", 0xFF000000u},
    };
    for (const auto &[text, value] : cases)
        EXPECT_EQ(HexColor::parseHexStr(QString::fromLatin1(text)), value) << text;
    EXPECT_EQ(HexColor(QStringLiteral("#45d193")).value(), 0xFF45D193u);
    // Rejected are a non-hex letter, no digits with or without the #, nine digits, which exceed 32
    // bits, and a sign that brings the length to six.
    for (const char *bad : {"#zz0000", "", "#", "1FFFFFFFF", "-12345"})
        EXPECT_THROW(HexColor::parseHexStr(QString::fromLatin1(bad)), AppException) << bad;
}

TEST(ColorsTest, ColourTexts)
{
    EXPECT_EQ(Colors::color2HexStr(0x0D242A39u), QStringLiteral("242a39"));
    // With alpha asked for, its leading zero is dropped: 0D gives d and so seven digits in all. An
    // alpha of zero adds nothing, leaving six.
    EXPECT_EQ(Colors::color2HexStr(0x0D242A39u, true), QStringLiteral("d242a39"));
    EXPECT_EQ(Colors::color2HexStr(0x00000012u, true), QStringLiteral("000012"));
    EXPECT_EQ(Colors::color2HexColor(0xFF000000u), QStringLiteral("#000000"));
    EXPECT_EQ(Colors::color2HexColor(0xFF45D193u), QStringLiteral("#45d193"));
    EXPECT_EQ(Colors::toHexStr(0x0D242A39u), QStringLiteral("#0d242a39"));
    EXPECT_EQ(Colors::toHexStr(0x00000000u), QStringLiteral("#00000000"));
    // Round trips through the stored forms.
    for (quint32 colour : {0xFF45D193u, 0x0D242A39u, 0x80FFFFFFu})
        EXPECT_EQ(Colors::hexStr2Color(Colors::toHexStr(colour).mid(1)), colour);
}

TEST(ColorsTest, HexStr2Int)
{
    EXPECT_EQ(Colors::hexStr2Int(QStringLiteral("FF0000")), 0xFF0000u);
    EXPECT_EQ(Colors::hexStr2Int(QStringLiteral("aBc")), 0xABCu);
    EXPECT_EQ(Colors::hexStr2Color(QStringLiteral("45d193")), 0x0045D193u); // six digits: transparent
    try {
        Colors::hexStr2Int(QStringLiteral("#FF0000"));
        ADD_FAILURE() << "the # is not a digit";
    } catch (const AppException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Invalid hexadecimal value"));
    }
}

TEST(AppEnumsTest, TextForms)
{
    EXPECT_EQ(toString(BookDisplay::simple), QStringLiteral("BookDisplay.simple"));
    EXPECT_EQ(toString(ResourceType::report), QStringLiteral("ResourceType.report"));
    EXPECT_EQ(toString(ImageEffect::blur), QStringLiteral("ImageEffect.blur"));
    EXPECT_EQ(toString(DisplayMode::tab), QStringLiteral("DisplayMode.tab"));
    EXPECT_EQ(toString(NoticeType::activity), QStringLiteral("NoticeType.activity"));
    EXPECT_EQ(bookDisplayByName(QStringLiteral("single")), BookDisplay::single);
    // An unknown name gives nullopt, not an exception. Lookups take the bare name, without the
    // type prefix that toString writes.
    EXPECT_EQ(bookDisplayByName(QStringLiteral("grid")), std::nullopt);
    EXPECT_EQ(imageEffectByName(QStringLiteral("dark")), ImageEffect::dark);
}
