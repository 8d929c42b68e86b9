/*
 * Checks the layout settings tab from label texts to stored values. The label functions are tested
 * alone, then rows are built from prepared store values to see which text and which menu entry
 * they give. Further tests choose values or click switches and look at the store, the redrawn row
 * and the rebuild count. Rows that shape the editor rebuild the page, while the two layout
 * switches are read later and don't.
 */
#include "desktop/page/home/write/setting/select_box.h"
#include "desktop/page/home/write/setting/tab_compose.h"
#include "module/write/write_setting.h"
#include "tab_fixture.h"

#include <gtest/gtest.h>

namespace {

// The labels are static and need neither store nor window. A line space keeps at least one
// decimal, so 1.0 stays 1.0 while 2.25 keeps both. The flag of spaceLabel adds the place in the
// editor, and then just for 0 and 50: 12 remains a bare percentage.
TEST(TabComposeLabelTest, ChoicesReadAsTheirValuesWithTheCaretPlaces)
{
    struct Case
    {
        const char *name;
        QString label;
        QString expected;
    };
    const Case cases[] = {
        {"line space whole", TabCompose::lineSpaceLabel(1.0), QStringLiteral("1.0")},
        {"line space half", TabCompose::lineSpaceLabel(1.5), QStringLiteral("1.5")},
        {"line space quarter", TabCompose::lineSpaceLabel(2.25), QStringLiteral("2.25")},
        {"line space largest", TabCompose::lineSpaceLabel(4.0), QStringLiteral("4.0")},
        {"margin 0", TabCompose::spaceLabel(0, false), QStringLiteral("0%")},
        {"margin 50", TabCompose::spaceLabel(50, false), QStringLiteral("50%")},
        {"bottom 0", TabCompose::spaceLabel(0, true), QStringLiteral("0%（编辑器最底）")},
        {"bottom 50", TabCompose::spaceLabel(50, true), QStringLiteral("50%（编辑器中间）")},
        {"bottom 12", TabCompose::spaceLabel(12, true), QStringLiteral("12%")},
        {"keep any", TabCompose::keepLineLabel(-1), QStringLiteral("不限")},
        {"keep none", TabCompose::keepLineLabel(0), QStringLiteral("0")},
        {"keep three", TabCompose::keepLineLabel(3), QStringLiteral("3")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.label, c.expected);
    }
}

// Adds no setup to the fixture's, so a test starts with these settings absent.
class TabComposeTest : public TabFixture
{
protected:
    TabCompose *tab() { return showInWindow(new TabCompose); }
};

// Compares how the rows treat values they don't offer. A line space of 1.3 is shown as stored with
// no entry marked, whereas a margin outside 0 to 80 reads as 0 and marks that entry.
TEST_F(TabComposeTest, TheDefaultsAndStoredValuesAreShownAndMarked)
{
    struct Case
    {
        const char *name;
        QString key;
        // Empty means the key stays absent and the default is expected. The keep-line number is
        // held as a double here too and converted when it is stored.
        std::optional<double> stored;
        QString row;
        QString shown;
        // Index in the menu, or -1 when no entry matches. Margins start at 0 in steps of one, so
        // index and value agree; the keep-line menu starts with "不限" for -1, so a stored 2 sits at
        // index 3.
        int marked;
    };
    const Case cases[] = {
        {"line space default", WriteSettingKey::EditorLineSpace, std::nullopt, TabCompose::lineSpaceRow,
            QStringLiteral("1.5"), 2},
        {"line space off the list", WriteSettingKey::EditorLineSpace, 1.3, TabCompose::lineSpaceRow,
            QStringLiteral("1.3"), -1},
        {"margin default", WriteSettingKey::EditorHorizontalSpace, std::nullopt, TabCompose::horizontalRow,
            QStringLiteral("12%"), 12},
        {"margin fraction dropped", WriteSettingKey::EditorHorizontalSpace, 20.7, TabCompose::horizontalRow,
            QStringLiteral("20%"), 20},
        {"margin beyond 80", WriteSettingKey::EditorHorizontalSpace, 95, TabCompose::horizontalRow,
            QStringLiteral("0%"), 0},
        {"margin below 0", WriteSettingKey::EditorHorizontalSpace, -4, TabCompose::horizontalRow,
            QStringLiteral("0%"), 0},
        {"bottom default", WriteSettingKey::EditorBottomSpace, std::nullopt, TabCompose::bottomRow,
            QStringLiteral("5%"), 5},
        {"bottom middle", WriteSettingKey::EditorBottomSpace, 50, TabCompose::bottomRow,
            QStringLiteral("50%（编辑器中间）"), 50},
        {"keep default", WriteSettingKey::ComposingKeepLine, std::nullopt, TabCompose::keepLineRow,
            QStringLiteral("不限"), 0},
        {"keep two", WriteSettingKey::ComposingKeepLine, 2, TabCompose::keepLineRow, QStringLiteral("2"), 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored) {
            // Keep-line is an integer setting and the spacings are doubles, so each is written
            // through the setter of its own type.
            if (c.key == WriteSettingKey::ComposingKeepLine)
                waitFor(kv().setInt(c.key, qint64(*c.stored)));
            else
                waitFor(kv().setDouble(c.key, *c.stored));
        }
        std::unique_ptr<TabCompose> shown(tab());
        SelectBox *box = shown->selectBox(c.row);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), c.shown);
        EXPECT_EQ(box->width(), 188);
        EXPECT_EQ(box->data().selectedIndex, c.marked);
        // Keys recur in the table, so a value left behind would leak into a later case.
        waitFor(kv().remove(c.key));
    }
}

// Values are picked from the row's own menu data, which ties an entry's position to what gets
// stored.
TEST_F(TabComposeTest, ChoosingStoresTheValueAndTheEditorFollows)
{
    std::unique_ptr<TabCompose> shown(tab());
    const SelectMenuData lines = shown->selectBox(TabCompose::lineSpaceRow)->data();
    // Thirteen entries fit 1.0 to 4.0 in steps of 0.25: index 2 is the default 1.5 and index 4 is
    // the 2.0 chosen next.
    ASSERT_EQ(lines.items.size(), 13);
    shown->selectBox(TabCompose::lineSpaceRow)->choose(lines.items.at(4));
    EXPECT_EQ(WriteSetting::lineSpace(), 2.0);
    EXPECT_EQ(shown->selectBox(TabCompose::lineSpaceRow)->text(), QStringLiteral("2.0"));
    EXPECT_EQ(rebuilds, 1);

    const SelectMenuData margins = shown->selectBox(TabCompose::horizontalRow)->data();
    // The whole percentages from 0 to 80, both ends included.
    ASSERT_EQ(margins.items.size(), 81);
    shown->selectBox(TabCompose::horizontalRow)->choose(margins.items.at(30));
    EXPECT_EQ(kv().getDouble(WriteSettingKey::EditorHorizontalSpace), std::optional<double>(30.0));
    EXPECT_EQ(rebuilds, 2);

    // Zero differs from the default of 5, so this is a real change, and 0.0 must be kept as a
    // value and not taken for a missing one.
    shown->selectBox(TabCompose::bottomRow)->choose(0);
    EXPECT_EQ(WriteSetting::bottomSpace(), 0.0);
    EXPECT_EQ(shown->selectBox(TabCompose::bottomRow)->text(), QStringLiteral("0%（编辑器最底）"));
    EXPECT_EQ(rebuilds, 3);
}

// The inner block destroys the first tab before the second is built, so the reopened row can get
// its text from the store alone.
TEST_F(TabComposeTest, NoLimitOnBlankLinesIsStoredAsMinusOneAndShownAgain)
{
    {
        std::unique_ptr<TabCompose> shown(tab());
        // "不限" is already the default, so the row moves to 1 first to make the later -1 a change.
        shown->selectBox(TabCompose::keepLineRow)->choose(1);
        EXPECT_EQ(WriteSetting::keepLine(), 1);
        EXPECT_EQ(shown->selectBox(TabCompose::keepLineRow)->text(), QStringLiteral("1"));
        shown->selectBox(TabCompose::keepLineRow)->choose(-1);
        EXPECT_EQ(WriteSetting::keepLine(), -1);
        // The fallback of 99 tells a stored -1 from an absent key, which the row would show in the
        // same way.
        EXPECT_EQ(kv().optInt(WriteSettingKey::ComposingKeepLine, 99), -1);
        EXPECT_EQ(rebuilds, 2);
    }
    std::unique_ptr<TabCompose> reopened(tab());
    EXPECT_EQ(reopened->selectBox(TabCompose::keepLineRow)->text(), QStringLiteral("不限"));
    // The value -1 belongs to the first entry, so index 0 is a valid mark here and not a sign of
    // none.
    EXPECT_EQ(reopened->selectBox(TabCompose::keepLineRow)->data().selectedIndex, 0);
}

// Indent is on by default and single space is off, so both directions are covered. Leaving the
// default stores the opposite value; returning to it removes the key.
TEST_F(TabComposeTest, TheLayoutSwitchesStoreOnlyWhatDiffersFromTheDefault)
{
    std::unique_ptr<TabCompose> shown(tab());
    AppCheckboxText *indent = shown->checkbox(TabCompose::indentBox);
    ASSERT_NE(indent, nullptr);
    EXPECT_TRUE(indent->value());
    click(indent);
    EXPECT_EQ(kv().getBool(WriteSettingKey::ComposingIndent), std::optional<bool>(false));
    EXPECT_FALSE(shown->checkbox(TabCompose::indentBox)->value());
    // The box is asked for again in case the first click replaced it.
    click(shown->checkbox(TabCompose::indentBox));
    EXPECT_FALSE(kv().containsKey(WriteSettingKey::ComposingIndent));
    EXPECT_TRUE(shown->checkbox(TabCompose::indentBox)->value());

    AppCheckboxText *single = shown->checkbox(TabCompose::singleSpaceBox);
    EXPECT_FALSE(single->value());
    click(single);
    EXPECT_EQ(kv().getBool(WriteSettingKey::ComposingSingleSpace), std::optional<bool>(true));
    click(shown->checkbox(TabCompose::singleSpaceBox));
    EXPECT_FALSE(kv().containsKey(WriteSettingKey::ComposingSingleSpace));
    // Read when one-key layout runs: the page is not rebuilt.
    EXPECT_EQ(rebuilds, 0);
}

} // namespace
