/*
 * Checks the typed settings layer of the writing page against the key-value store below it: which
 * default each getter answers, what a setter stores, and when it removes the key instead. Tests
 * write through one side and read through the other, so both the stored form and the value read
 * back are pinned. Further tests cover the text form of the font shadow, the listing of custom
 * background pictures and the fixed lists of choices. Every fixture test starts with an empty
 * store, which the checks of defaults depend on.
 */
#include "module/write/write_setting.h"
#include "write_fixture.h"

#include <gtest/gtest.h>

namespace K = WriteSettingKey;

namespace {

class WriteSettingTest : public WriteFixture
{
};

// One row of the table test. Getter and setter share a name, so the types of the two pointer
// fields select the right overload.
struct BoolKey
{
    const char *name;
    // Only a reference, so the key constant has to outlive the row.
    const QString &key;
    bool (*get)();
    QCoro::Task<bool> (*set)(bool);
    bool fallback;
};

} // namespace

TEST_F(WriteSettingTest, BooleansAreRemovedAtTheirDefault)
{
    const BoolKey keys[] = {
        {"warnContentTooMany", K::WarnContentTooMany, &WriteSetting::warnContentTooMany,
            &WriteSetting::warnContentTooMany, true},
        {"writeSpeedAnim", K::WriteSpeedAnim, &WriteSetting::writeSpeedAnim, &WriteSetting::writeSpeedAnim,
            true},
        {"isDisplayWriteWords", K::DisplayWriteWords, &WriteSetting::isDisplayWriteWords,
            &WriteSetting::isDisplayWriteWords, true},
        {"isDisplayWriteStat", K::DisplayWriteStat, &WriteSetting::isDisplayWriteStat,
            &WriteSetting::isDisplayWriteStat, true},
        {"isDisplayTopBar", K::DisplayTopBar, &WriteSetting::isDisplayTopBar, &WriteSetting::isDisplayTopBar,
            true},
        {"isPunctuationCompletion", K::PunctuationCompletion, &WriteSetting::isPunctuationCompletion,
            &WriteSetting::isPunctuationCompletion, true},
        {"isNightBackground", K::EditorNightBackground, &WriteSetting::isNightBackground,
            &WriteSetting::isNightBackground, true},
        {"isIndent", K::ComposingIndent, &WriteSetting::isIndent, &WriteSetting::isIndent, true},
        {"writeLazyWarn", K::WriteLazyWarn, &WriteSetting::writeLazyWarn, &WriteSetting::writeLazyWarn,
            false},
        {"isJustify", K::EditorJustify, &WriteSetting::isJustify, &WriteSetting::isJustify, false},
        {"writeSpeedHour", K::WriteSpeedHour, &WriteSetting::writeSpeedHour, &WriteSetting::writeSpeedHour,
            false},
        {"isSmartInput", K::SmartInput, &WriteSetting::isSmartInput, &WriteSetting::isSmartInput, false},
        {"isFontBold", K::EditorFontBold, &WriteSetting::isFontBold, &WriteSetting::isFontBold, false},
        {"isSingleSpace", K::ComposingSingleSpace, &WriteSetting::isSingleSpace, &WriteSetting::isSingleSpace,
            false},
        {"autoDetectSensitive", K::AutoDetectSensitive, &WriteSetting::autoDetectSensitive,
            &WriteSetting::autoDetectSensitive, false},
    };
    // Each key goes through a full circle: default without a stored value, the opposite value
    // stored, then the default again. The last step must remove the key rather than store it, so
    // an untouched setting and one set back look the same in the store.
    for (const BoolKey &k : keys) {
        // Names the setting in a failure message, since all rows share the same checks.
        SCOPED_TRACE(k.name);
        EXPECT_EQ(k.get(), k.fallback);
        waitFor(k.set(!k.fallback));
        EXPECT_EQ(kv().getBool(k.key), !k.fallback);
        EXPECT_EQ(k.get(), !k.fallback);
        waitFor(k.set(k.fallback));
        EXPECT_FALSE(kv().containsKey(k.key));
        EXPECT_EQ(k.get(), k.fallback);
    }
    EXPECT_FALSE(WriteSetting::keepLight());
    // Written straight to the store, so here only the getter is tested.
    waitFor(kv().setBool(K::KeepLighting, true));
    EXPECT_TRUE(WriteSetting::keepLight());
}

TEST_F(WriteSettingTest, NumbersAndFocusMode)
{
    EXPECT_EQ(WriteSetting::writeFocusing(), 0);
    waitFor(WriteSetting::writeFocusing(2));
    EXPECT_EQ(kv().getInt(K::WriteFocusing), 2);
    // Going back to 0 removes the key, as for the booleans, while the grid line below is stored
    // even at 0.
    waitFor(WriteSetting::writeFocusing(0));
    EXPECT_FALSE(kv().containsKey(K::WriteFocusing));

    EXPECT_EQ(WriteSetting::editFontSize(), 7);
    // The content size is the edit size plus 9: the default 7 gives 16, and 11 gives 20 below.
    EXPECT_EQ(WriteSetting::contentFontSize(), 16);
    EXPECT_EQ(WriteSetting::titleFontSize(), 24);
    waitFor(WriteSetting::editFontSize(11));
    EXPECT_EQ(WriteSetting::contentFontSize(), 20);

    EXPECT_EQ(WriteSetting::keepLine(), -1);
    EXPECT_EQ(WriteSetting::quickInputFontSize(), 11);
    EXPECT_EQ(WriteSetting::firstOperate(), 0);
    EXPECT_DOUBLE_EQ(WriteSetting::lineSpace(), 1.5);
    EXPECT_DOUBLE_EQ(WriteSetting::bottomSpace(), 5);
    EXPECT_DOUBLE_EQ(WriteSetting::horizontalSpace(), 12);
    waitFor(WriteSetting::lineSpace(2.25));
    EXPECT_DOUBLE_EQ(WriteSetting::lineSpace(), 2.25);
    // Integers are stored even at their default.
    waitFor(WriteSetting::gridLine(0));
    EXPECT_EQ(kv().getInt(K::EditorGridLine), 0);
}

TEST_F(WriteSettingTest, ValuesOfAnotherTypeReadAsTheDefaultAndStay)
{
    // The typed setters cannot store a wrong type, so these values go in through the store itself.
    waitFor(kv().setString(K::WarnContentTooMany, QStringLiteral("yes")));
    waitFor(kv().setString(K::EditorEditFontSize, QStringLiteral("big")));
    waitFor(kv().setBool(K::EditorFontColor, true));
    waitFor(kv().setInt(K::EditorLineSpace, 2));
    EXPECT_TRUE(WriteSetting::warnContentTooMany());
    EXPECT_EQ(WriteSetting::editFontSize(), 7);
    EXPECT_EQ(WriteSetting::fontColor(), QString());
    // A whole number under a number key is that number.
    EXPECT_DOUBLE_EQ(WriteSetting::lineSpace(), 2.0);
    // Reading falls back to the default but does not repair or delete the stored value.
    EXPECT_EQ(kv().getString(K::WarnContentTooMany), QStringLiteral("yes"));
}

TEST_F(WriteSettingTest, EditingSpeakNeedsTheVoiceReadingRight)
{
    // The current account is the guest, who has no voice-reading right.
    waitFor(kv().setInt(K::EditingSpeak, 1));
    // The stored 1 is hidden by the missing right, so the getter can differ from what the store
    // holds.
    EXPECT_EQ(WriteSetting::editingSpeak(), 0);
}

TEST_F(WriteSettingTest, TextsColoursAndShadow)
{
    EXPECT_TRUE(WriteSetting::fontColorCustom().isEmpty());
    // An empty text must give an empty list, as a missing key does. A plain split of it would give
    // one empty entry.
    waitFor(kv().setString(K::EditorFontColorCustom, QString()));
    EXPECT_TRUE(WriteSetting::fontColorCustom().isEmpty());
    waitFor(WriteSetting::fontColorCustom({QStringLiteral("#ff112233"), QStringLiteral("#FF445566")}));
    // Entries are joined with semicolons and keep their letter case.
    EXPECT_EQ(kv().getString(K::EditorFontColorCustom), QStringLiteral("#ff112233;#FF445566"));
    EXPECT_EQ(WriteSetting::fontColorCustom().size(), 2);

    waitFor(WriteSetting::background(QStringLiteral("write_paper")));
    EXPECT_EQ(WriteSetting::background(), QStringLiteral("write_paper"));

    EXPECT_FALSE(WriteSetting::fontShadow().has_value());
    waitFor(kv().setString(K::EditorFontShadow, QStringLiteral("2:0.5:4:0:2")));
    EXPECT_EQ(WriteSetting::fontShadow(), (FontShadow {2, 0.5, 4, 0, 2}));
    waitFor(WriteSetting::fontShadow(FontShadow {}));
    // The defaults written out: the first field is a whole number, and the other four always carry
    // a decimal, so 6 becomes 6.0.
    EXPECT_EQ(kv().getString(K::EditorFontShadow), QStringLiteral("1:0.3:6.0:1.0:1.0"));
    // No shadow is expressed by a missing key, not by an empty text.
    waitFor(WriteSetting::fontShadow(std::nullopt));
    EXPECT_FALSE(kv().containsKey(K::EditorFontShadow));
}

TEST_F(WriteSettingTest, FontShadowTextForms)
{
    // One bad field discards the whole text: "2:0.5" does not keep its 2 and 0.5 but gives the
    // default shadow. "nan" needs its own case because Qt's number parsing accepts it. Negative
    // offsets are valid.
    const std::pair<const char *, FontShadow> cases[] = {
        {"2:0.5:4:0:2", {2, 0.5, 4, 0, 2}},
        {"2:0.5", {}},
        {"x:0.5:4:0:2", {}},
        {"3:0.5:4:nan:2", {}},
        {"", {}},
        {"4:1:9.5:-2.5:5", {4, 1, 9.5, -2.5, 5}},
    };
    for (const auto &[text, shadow] : cases)
        EXPECT_EQ(FontShadow::fromString(QString::fromUtf8(text)), shadow) << text;
    EXPECT_EQ((FontShadow {4, 1, 9.5, -2.5, 5}).toString(), QStringLiteral("4:1.0:9.5:-2.5:5.0"));

    const QColor content(0x24, 0x2A, 0x39);
    // The fields are type, opacity, blur radius, then horizontal and vertical offset. Type 1 takes
    // the colour of the text, while 3 gives black and 9 white whatever the text colour is.
    const FontShadow::Shadow own = FontShadow {1, 0.3, 6, 1, 2}.getShadow(content);
    // rgb() leaves the opacity out, so colour and opacity are checked apart.
    EXPECT_EQ(own.color.rgb(), content.rgb());
    // QColor keeps alpha in limited precision, so 0.3 does not come back exactly.
    EXPECT_NEAR(own.color.alphaF(), 0.3, 0.01);
    EXPECT_EQ(own.offset, QPointF(1, 2));
    EXPECT_DOUBLE_EQ(own.blurRadius, 6);
    EXPECT_EQ(FontShadow {3}.getShadow(content).color.rgb(), QColor(Qt::black).rgb());
    EXPECT_EQ(FontShadow {9}.getShadow(content).color.rgb(), QColor(Qt::white).rgb());
}

TEST_F(WriteSettingTest, CustomBackgroundsAreTheFirstEightSortedByPath)
{
    const QString folder = path(QStringLiteral("data/write/background"));
    // The folder is made when missing.
    EXPECT_TRUE(waitFor(WriteSetting::getCustomBackgrounds()).isEmpty());
    EXPECT_TRUE(QDir(folder).exists());
    // The files are made from 9 down to 1, so a listing in order of creation would not pass as
    // sorted. Nine files exist, one more than the limit of eight.
    for (int i = 9; i >= 1; --i)
        writeFile(QDir(folder).filePath(QStringLiteral("bg%1.png").arg(i)), "png");
    const QStringList files = waitFor(WriteSetting::getCustomBackgrounds());
    ASSERT_EQ(files.size(), 8);
    QStringList sorted = files;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(files, sorted);
    for (const QString &file : files)
        EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
}

TEST_F(WriteSettingTest, CustomBackgroundsAreOnlyVisiblePictureFiles)
{
    const QString folder = path(QStringLiteral("data/write/background"));
    // A folder with a picture suffix, to show that the name alone does not make an entry a
    // picture.
    ASSERT_TRUE(QDir().mkpath(QDir(folder).filePath(QStringLiteral("folder.png"))));
    struct Entry
    {
        const char *name;
        QString file;
        bool listed;
    };
    // Each rejected row breaks a single condition: the hidden file has a valid suffix, and the
    // other two are visible. The capitals show that the suffix is compared without regard to case.
    const Entry entries[] = {
        {"a hidden file", QStringLiteral(".hidden.png"), false},
        {"a text file", QStringLiteral("notes.txt"), false},
        {"no suffix", QStringLiteral("1700000000000"), false},
        {"a jpg", QStringLiteral("1700000000001.jpg"), true},
        {"a jpeg in capitals", QStringLiteral("1700000000002.JPEG"), true},
        {"a png", QStringLiteral("1700000000003.png"), true},
    };
    for (const Entry &e : entries)
        writeFile(QDir(folder).filePath(e.file), "picture");
    const QStringList files = waitFor(WriteSetting::getCustomBackgrounds());
    for (const Entry &e : entries) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(files.contains(QDir(folder).filePath(e.file)), e.listed);
    }
    // The folder is not among the entries above, so only the total can reveal it: 3 pictures, and
    // 4 if it were listed.
    EXPECT_EQ(files.size(), 3) << files.join('|').toStdString() << " (the folder is left out)";
}

TEST(WriteSettingResourceTest, Choices)
{
    EXPECT_EQ(WriteSettingResource::letterSpace().size(), 51);
    EXPECT_EQ(WriteSettingResource::fontSize().front(), 1);
    EXPECT_EQ(WriteSettingResource::fontSize().back(), 100);
    EXPECT_EQ(WriteSettingResource::lineSpace().size(), 13);
    EXPECT_DOUBLE_EQ(WriteSettingResource::lineSpace().back(), 4.0);
    // The default quick input size, 11, has to be one of these choices.
    EXPECT_EQ(
        WriteSettingResource::quickInputSize(), (QList<int> {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
    EXPECT_EQ(WriteSettingResource::bottomSpace().size(), 81);
}
