/*
 * Runs the settings page of the header and footer shortcut bars against the key-value store and
 * checks what the bars show and what ends up stored. Opening a page fills its places from the
 * stored id lists; taps on the view model or clicks on the buttons then change those places in the
 * page alone, until save() writes both lists. The store keeps ids in order but no positions, so
 * gaps are lost on saving and a reopened bar is packed against its right end. Toasts raised on the
 * way are collected by the fixture for comparison.
 */
#include "desktop/page/home/write/feature/feature_icon.h"
#include "desktop/page/home/write/space/workspace_setting_page.h"
#include "module/write/write_feature_registry.h"
#include "module/write/write_setting.h"
#include "testkit/services/services_test.h"
#include "tool/storage/local_value_storage.h"
#include "tool/toast/toasts.h"
#include "widget/button/stable_btn.h"

#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class WorkspaceSettingPageTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        // Toasts::instance() is shared, while the lambda writes into this fixture. With _context
        // as the receiver, Qt drops the connection when the fixture goes.
        QObject::connect(Toasts::instance(), &Toasts::toastRequested, &_context,
            [this](const QString &text, Toasts::Kind, int) { toasts << text; });
    }

    void TearDown() override
    {
        // The page is destroyed before the base fixture is torn down, so its destructor still runs
        // with that set-up in place.
        page.reset();
        ServicesTest::TearDown();
    }

    WorkspaceSettingPageVm *open()
    {
        // Opening again replaces the page of an earlier call, which is how the tests reread the
        // store. A view model pointer from before must not be used after that.
        page = std::make_unique<WorkspaceSettingPage>();
        page->start();
        return page->vm();
    }

    // The ids of the bar's places, "-" for a free one.
    QStringList places(DisplayArea area) const
    {
        const int count = area == DisplayArea::header ? WorkspaceSettingPageVm::headerSlots
                                                      : WorkspaceSettingPageVm::footerSlots;
        QStringList ids;
        // The map is sparse: a free place has no entry. Walking the indexes up to the bar's size,
        // instead of the entries, makes gaps show up as "-".
        const QMap<int, WriteFeaturePtr> &placed = page->vm()->slotsOf(area);
        for (int i = 0; i < count; ++i)
            ids << (placed.contains(i) ? placed.value(i)->id : QStringLiteral("-"));
        return ids;
    }

    static WriteFeaturePtr feature(const char *id)
    {
        return WriteFeatureRegistry::feature(QLatin1String(id));
    }

    static QStringList stored(const QString &key)
    {
        return kv().getStringList(key).value_or(QStringList {QStringLiteral("<none>")});
    }

    std::unique_ptr<WorkspaceSettingPage> page;
    QStringList toasts;

private:
    // Declared after toasts and therefore destroyed before it, so the connection ends while the
    // list it appends to still exists.
    QObject _context;
};

TEST_F(WorkspaceSettingPageTest, TheStoredBarsFillTheirPlacesFromTheRight)
{
    struct Case
    {
        const char *name;
        // nullopt writes nothing and leaves the store as it is; an empty list is written as such.
        std::optional<QStringList> header;
        QStringList headerPlaces;
        QStringList footerPlaces;
    };
    const QString f = QStringLiteral("-");
    // The case with nothing stored has to come first, because the loop never removes a header list
    // once written. The third case stores eight ids for seven places, so "paste", the first, drops
    // out.
    const Case cases[] = {
        {"nothing stored: the default bars", std::nullopt, {f, f, f, f, f, "undo", "redo"},
            {f, f, f, f, f, f, "switchNight", "switchQuickInput"}},
        {"an unknown id is left out", QStringList {"redo", "gone", "undo"}, {f, f, f, f, f, "redo", "undo"},
            {f, f, f, f, f, f, "switchNight", "switchQuickInput"}},
        {"more than the places: the first ones are not shown",
            QStringList {
                "paste", "undo", "redo", "format", "copyTitle", "copyContent", "copyArticle", "fullscreen"},
            {"undo", "redo", "format", "copyTitle", "copyContent", "copyArticle", "fullscreen"},
            {f, f, f, f, f, f, "switchNight", "switchQuickInput"}},
        {"an empty bar stays empty", QStringList {}, {f, f, f, f, f, f, f},
            {f, f, f, f, f, f, "switchNight", "switchQuickInput"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.header)
            waitFor(kv().setStringList(WriteSettingKey::ShortcutHeader, *c.header));
        open();
        EXPECT_EQ(places(DisplayArea::header), c.headerPlaces);
        EXPECT_EQ(places(DisplayArea::footer), c.footerPlaces);
        // A free place shows the add sign, a filled one the feature's icon (its name as the tooltip)
        // with its remove mark.
        for (const int i : {0, 6}) {
            // Places 0 and 6 are the two ends of the header. Over the four cases each is seen both
            // free and filled.
            const QString id = c.headerPlaces[i];
            const WriteFeaturePtr placed = id == f ? nullptr : WriteFeatureRegistry::feature(id);
            EXPECT_EQ(
                page->slotButton(DisplayArea::header, i)->text(), placed ? QString() : QStringLiteral("+"));
            // toUInt() gives 0 for a property that was never set as well as for one set to 0, so
            // either passes for a free place.
            EXPECT_EQ(page->slotButton(DisplayArea::header, i)->property("glyph").toUInt(),
                placed ? placed->glyph : 0u);
            EXPECT_EQ(page->slotButton(DisplayArea::header, i)->toolTip(), placed ? placed->name : QString());
            // isVisibleTo asks whether the mark would show if the page did, so the check also
            // works on a page that is not on screen.
            EXPECT_EQ(page->slotMark(DisplayArea::header, i)->isVisibleTo(page.get()), placed != nullptr);
            if (placed) {
                EXPECT_EQ(page->slotMark(DisplayArea::header, i)->text(), QStringLiteral("×"));
            }
        }
    }
}

TEST_F(WorkspaceSettingPageTest, PickingAndTappingPlacesAndSavingStoresTheBarsWithoutGaps)
{
    WorkspaceSettingPageVm *vm = open();
    const QStringList before = {
        stored(WriteSettingKey::ShortcutHeader).join(','), stored(WriteSettingKey::ShortcutFooter).join(',')};

    // A free place without a pick tells what to do.
    EXPECT_EQ(vm->tapSlot(DisplayArea::header, 0), QStringLiteral("请选中功能进行填入"));
    page->featureButton(QStringLiteral("paste"))->click();
    ASSERT_NE(vm->selected(), nullptr);
    EXPECT_EQ(vm->selected()->id, QStringLiteral("paste"));
    EXPECT_EQ(page->slotMark(DisplayArea::header, 6)->text(), QStringLiteral("⇄")) << "a tap replaces now";
    // The pick stays after placing: one feature into both bars.
    EXPECT_EQ(vm->tapSlot(DisplayArea::header, 0), std::nullopt);
    // This goes through the button, while the header tap above calls the view model directly; both
    // have to place the same pick.
    page->slotButton(DisplayArea::footer, 1)->click();
    EXPECT_TRUE(page->featureButton(QStringLiteral("paste"))->text().startsWith(QStringLiteral("✓")));
    EXPECT_EQ(vm->tapSlot(DisplayArea::header, 0), QStringLiteral("功能相同，无需替换"));
    // Another pick replaces the place's feature; with none picked a tap empties it.
    vm->select(feature("format"));
    // Place 7 held "switchQuickInput" from the default footer and now holds "format".
    EXPECT_EQ(vm->tapSlot(DisplayArea::footer, 7), std::nullopt);
    // Selecting the feature that is already picked drops the pick, which turns the next tap into a
    // removal.
    vm->select(feature("format"));
    EXPECT_EQ(vm->selected(), nullptr);
    EXPECT_EQ(page->slotMark(DisplayArea::header, 6)->text(), QStringLiteral("×"));
    // Removes "redo", leaving "paste" at 0 and "undo" at 5 in the header. The footer has "paste"
    // at 1, "switchNight" at 6 and "format" at 7.
    EXPECT_EQ(vm->tapSlot(DisplayArea::header, 6), std::nullopt);
    EXPECT_EQ(
        toasts, (QStringList {QStringLiteral("请选中功能进行填入"), QStringLiteral("功能相同，无需替换")}));
    // Nothing is stored before saving.
    EXPECT_EQ(stored(WriteSettingKey::ShortcutHeader).join(','), before[0]);
    EXPECT_EQ(stored(WriteSettingKey::ShortcutFooter).join(','), before[1]);

    waitFor(vm->save());
    EXPECT_EQ(stored(WriteSettingKey::ShortcutHeader), (QStringList {"paste", "undo"}));
    EXPECT_EQ(stored(WriteSettingKey::ShortcutFooter), (QStringList {"paste", "switchNight", "format"}));
    open();
    const QString f = QStringLiteral("-");
    EXPECT_EQ(places(DisplayArea::header), (QStringList {f, f, f, f, f, "paste", "undo"}));
    EXPECT_EQ(places(DisplayArea::footer), (QStringList {f, f, f, f, f, "paste", "switchNight", "format"}));
}

TEST_F(WorkspaceSettingPageTest, EmptyingABarStoresAnEmptyListAndLeavingWithoutSavingStoresNothing)
{
    WorkspaceSettingPageVm *vm = open();
    // Nothing is picked, so these two taps empty the only filled places of the default footer.
    vm->tapSlot(DisplayArea::footer, 6);
    vm->tapSlot(DisplayArea::footer, 7);
    page->cancelButton()->press();
    EXPECT_EQ(stored(WriteSettingKey::ShortcutFooter), QStringList {QStringLiteral("<none>")});

    // The new page starts from the default footer again because the cancelled edits were not kept,
    // so the same two taps are needed.
    open()->tapSlot(DisplayArea::footer, 6);
    page->vm()->tapSlot(DisplayArea::footer, 7);
    waitFor(page->vm()->save());
    EXPECT_EQ(stored(WriteSettingKey::ShortcutFooter), QStringList());
    open();
    // A stored empty list must not fall back to the default bar, as a missing key does.
    EXPECT_TRUE(page->vm()->slotsOf(DisplayArea::footer).isEmpty());
    // Still "undo" and "redo": emptying the footer leaves the header's features alone.
    EXPECT_EQ(WriteShortcutManager::getFeatures(DisplayArea::header).size(), 2);
}

} // namespace
