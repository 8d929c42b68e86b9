/*
 * Follows one race from an open writing page to check when the race tab comes and goes. The test
 * creates a room, lets a second player join and get ready, starts the race, changes the ranking
 * and dissolves the room. After each step it waits for the state it needs and then reads the tabs
 * of the same column. The race clock is moved by hand, while replies from the broker and the
 * server are waited for.
 */
#include "desktop/page/home/write/vm/write_page_vm.h"
#include "desktop/page/home/write/write_plugin_view.h"
#include "desktop/page/race/common/spelling_panel.h"
#include "module/write/write_setting.h"
#include "testkit/race/room_fixture.h"

#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The writing page's plug-in column, open before the author's room exists, on the real broker and
// the scripted race server.
class WriteRaceTabTest : public RoomFixture
{
protected:
    qint64 first() const override { return 7231; }

    void SetUp() override
    {
        RoomFixture::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it is checked here
        // before the column is built on a broken fixture.
        if (HasFatalFailure())
            return;
        // Today's figure reads the write records, which this fixture does not open.
        waitFor(WriteSetting::isDisplayWriteStat(false));
        column = std::make_unique<WritePluginView>(false, nullptr, nullptr);
        column->resize(320, 700);
        column->start();
        column->show();
    }

    void TearDown() override
    {
        // The column goes first, while everything RoomFixture set up still exists.
        column.reset();
        RoomFixture::TearDown();
    }

    // The labels in button order, so a comparison also catches a tab in the wrong place. They
    // contain line breaks because the buttons write downwards.
    QStringList tabNames() const
    {
        QStringList names;
        for (const QToolButton *button : column->tabButtons())
            names << button->text();
        return names;
    }

    // Null while there is no race page, which lets the waits below poll it before the tab exists.
    SpellingPanel *panel() const { return qobject_cast<SpellingPanel *>(column->racePage()); }

    std::unique_ptr<WritePluginView> column;
};

// The column outside a race. The race tab is expected after these two.
const QStringList kPlainTabs {QStringLiteral("常\n用"), QStringLiteral("大\n纲")};

TEST_F(WriteRaceTabTest, FollowsARaceStartedWhileTheColumnIsOpen)
{
    // Kept to the end of the test: getting the same pointer back shows that the page survived the
    // race.
    QWidget *general = column->currentPage();
    ASSERT_NE(general, nullptr);
    ASSERT_EQ(tabNames(), kPlainTabs);

    goOnline();
    startServer(uid());
    const auto room = waitFor(SpellingRoom::createSpellingRoom(
        1, 500, 10, std::nullopt, std::nullopt, false, QStringLiteral("夜行"), QStringLiteral("拼")));
    ASSERT_TRUE(waitUntil([&] { return room->game().lifecycle() == Lifecycle::prepare; }));
    // The second player must have joined before it can get ready, and the race is started once
    // everyone is ready.
    enterOther();
    SpellingActorPlayer(*other).prepare(true);
    ASSERT_TRUE(waitUntil([&] { return room->game().isAllPrepare(); }));
    EXPECT_EQ(tabNames(), kPlainTabs) << "no race tab while the room prepares";

    // The author created this room, so its actor is the owner's. The unchecked cast relies on
    // that.
    static_cast<SpellingActorOwner *>(room->actor().get())->start();
    ASSERT_TRUE(waitUntil([&] { return room->game().lifecycle() == Lifecycle::running; }));
    EXPECT_EQ(tabNames(), kPlainTabs) << "no race tab during the countdown";
    // The lifecycle is already running during the countdown. Eleven seconds carry the clock past
    // it, and only then may the tab appear and become the current page.
    raceClock.advance(11'000);
    ASSERT_TRUE(waitUntil([&] { return panel() && column->currentPage() == panel(); }))
        << "the race tab shows the race panel once the race runs";
    EXPECT_EQ(tabNames(), kPlainTabs + QStringList {QStringLiteral("拼\n字")});
    EXPECT_EQ(panel()->targetText(), QStringLiteral("目标：500字"));

    // The panel follows the ranking as the words come in.
    other->recorder().changeWord(120);
    // The other player has 120 words and the author none, so the author is second once this step
    // has passed.
    raceClock.advance(5'000);
    ASSERT_TRUE(waitUntil([&] { return panel()->rankText() == QStringLiteral("当前排名：第2名"); }));
    // 200 words against 120 put the author first.
    spellingWordsInput(200);
    raceClock.advance(5'000);
    ASSERT_TRUE(waitUntil([&] { return panel()->rankText() == QStringLiteral("当前排名：第1名"); }));

    // The room is dissolved under the running race: the tab goes and the general tools come back.
    server->dissolve();
    // The room has to be gone first; the column reacts to that, so its own change gets a separate
    // wait.
    ASSERT_TRUE(waitUntil([&] { return !SpellingRoom::current(); }));
    ASSERT_TRUE(waitUntil([&] { return column->racePage() == nullptr; }));
    EXPECT_EQ(tabNames(), kPlainTabs);
    EXPECT_EQ(column->currentPage(), general) << "the column was never rebuilt";
}

} // namespace
