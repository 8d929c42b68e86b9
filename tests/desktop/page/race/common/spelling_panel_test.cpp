/*
 * Runs the side panel against a real room on a test broker, with a second player where a race is
 * needed. The fixture supplies the server, the accounts and the race clock; parts() hands the
 * panel that clock and records what it asks for. Room state arrives through the connection, so
 * each step waits for the room or the panel to show it before the next one relies on it.
 */
#include "desktop/page/race/common/spelling_panel.h"
#include "module/spelling/spelling_views.h"
#include "testkit/race/room_fixture.h"
#include "util/app_exception.h"
#include "widget/button/stable_btn.h"

#include <QLabel>
#include <QTest>

namespace {

class SpellingPanelTest : public RoomFixture
{
protected:
    qint64 first() const override { return 7311; }

    SpellingPanel::Parts parts()
    {
        SpellingPanel::Parts p;
        // Stands in for the ranking view and notes the room it was made for. The plain widget
        // belongs to the parent passed in.
        p.ranking = [this](SpellingRoom &room, QWidget *parent) {
            rankedRoom = room.roomNo();
            return new QWidget(parent);
        };
        p.openRoom = [this] { ++roomOpened; };
        p.clock = &raceClock;
        p.scheduler = &raceClock;
        return p;
    }

    qint64 rankedRoom = 0;
    int roomOpened = 0;
};

TEST_F(SpellingPanelTest, NeedsAnOpenRoom)
{
    try {
        // create() is expected to throw; the delete only frees the panel if it does not.
        delete SpellingPanel::create(false, parts());
        ADD_FAILURE() << "made without a room";
    } catch (const AppException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("您还未加入任何拼字房间"));
    }
}

TEST_F(SpellingPanelTest, FollowsTheRunningRace)
{
    goOnline();
    startServer(uid(), 1, 800);
    const auto room = enterRoom();
    std::unique_ptr<SpellingPanel> panel(SpellingPanel::create(true, parts()));
    panel->resize(240, 600);
    panel->show();
    EXPECT_EQ(rankedRoom, roomNo()) << "the ranking is made for the panel's room";
    // The room is entered before its state has arrived, so the target is read only after the
    // prepare stage is seen.
    ASSERT_TRUE(waitUntil([&] { return room->game().lifecycle() == Lifecycle::prepare; }));
    EXPECT_TRUE(panel->synchronised());
    EXPECT_EQ(panel->targetText(), QStringLiteral("目标：800字"));
    EXPECT_FALSE(panel->veiled());

    enterOther();
    SpellingActorPlayer(*other).prepare(true);
    ASSERT_TRUE(waitUntil([&] { return room->game().isAllPrepare(); }));
    // The cast holds because this account entered as the owner. The start comes after everyone is
    // seen as prepared.
    static_cast<SpellingActorOwner *>(room->actor().get())->start();
    ASSERT_TRUE(waitUntil([&] { return room->game().lifecycle() == Lifecycle::running; }));
    raceClock.advance(11'000);
    other->recorder().changeWord(120);
    raceClock.advance(5'000);
    ASSERT_TRUE(waitUntil([&] { return room->game().recordOf(otherUid())->words == 120; }));
    // The other player has 120 words and this account has written none, so it falls to second
    // place.
    EXPECT_EQ(panel->rankText(), QStringLiteral("当前排名：第2名"));
    // A start of zero would make the comparison below meaningless, since both sides would be
    // computed from an unset time.
    ASSERT_GT(room->game().startTime(), 0);
    EXPECT_EQ(
        panel->durationText(), SpellingDuration::textAt(room->game().startTime(), raceClock.nowMs() / 1000));

    QTest::mouseClick(panel->roomButton(), Qt::LeftButton);
    EXPECT_EQ(roomOpened, 1);
}

TEST_F(SpellingPanelTest, VeilsAllButTheRoomButtonWhileTheConnectionIsDown)
{
    // A broker of the test's own, so it can go away.
    TestBroker own;
    goOnlineOn(own, uid());
    const auto room = enterRoom();
    std::unique_ptr<SpellingPanel> panel(SpellingPanel::create(false, parts()));
    panel->resize(240, 600);
    panel->show();
    ASSERT_TRUE(waitUntil([&] { return panel->synchronised(); }));
    EXPECT_FALSE(panel->veiled());

    own.stop();
    ASSERT_TRUE(waitUntil([&] { return panel->veiled(); }));
    // The button may be nested, so its corner is mapped to the panel's coordinates before it is
    // compared with the veil.
    const QRect button(panel->roomButton()->mapTo(panel.get(), QPoint()), panel->roomButton()->size());
    const auto *veil = panel->findChild<QLabel *>(QStringLiteral("SpellingPanelVeil"));
    ASSERT_TRUE(veil);
    EXPECT_EQ(veil->text(), QStringLiteral("拼字连接已断开"));
    EXPECT_FALSE(button.intersects(veil->geometry())) << "the room button stays usable under the veil";
    QTest::mouseClick(panel->roomButton(), Qt::LeftButton);
    EXPECT_EQ(roomOpened, 1);

    own.start();
    waitFor(server->client().connect());
    ASSERT_TRUE(waitUntil([&] {
        // Timers on this scheduler move only when advanced, so each try of the wait pushes it one
        // more second until the panel has caught up after the reconnect.
        scheduler.advance(1000);
        return !panel->veiled();
    }));
}

} // namespace
