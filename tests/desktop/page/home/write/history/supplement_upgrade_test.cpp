/*
 * Checks that the block showing how many versions an account keeps follows the membership while it
 * stays on screen. The fixture writes a level and a bought count, an event's flags then say what
 * changed, and the test reads the label and the upgrade button. New values in the store do not
 * move the block by themselves; an event with a fitting flag does.
 */
#include "desktop/page/home/write/history/supplement_upgrade.h"
#include "module/account/master.h"
#include "module/write/master_stand_in.h"
#include "testkit/temp_home.h"
#include "tool/event/event_bus.h"
#include "tool/event/events.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class SupplementUpgradeTest : public TempHomeTest
{
protected:
    void TearDown() override
    {
        standIn.release();
        TempHomeTest::TearDown();
    }

    // Stores the account's membership level and bought versions, as a membership refresh does.
    void setMember(qint64 level, qint64 bought)
    {
        // Edits a copy of the current account so its other fields survive the write, then waits
        // for the reload before an event is sent.
        AccountPo account = Master::account();
        account.vipType = level;
        account.historyCount = bought;
        UserDatabase::instance().accountDao().createOrUpdate(account);
        waitFor(Master::init());
    }

    MasterStandIn standIn;
};

TEST_F(SupplementUpgradeTest, FollowsTheMembershipWhileShown)
{
    standIn.makeCurrent(home(), 7, true);
    setMember(1, 0);
    SupplementUpgrade block;
    block.show();
    EXPECT_EQ(block.countLabel()->text(), QStringLiteral("当前保留版本数：5条"));
    EXPECT_FALSE(block.upgradeButton()->isHidden()) << "a free account may upgrade";
    EXPECT_FALSE(block.exchangeButton()->isHidden());

    struct Case
    {
        const char *name;
        qint64 level;
        qint64 bought;
        int flags;
        QString count;
        bool upgrade;
    };
    // Expected counts are the level's base plus the bought versions: 20 + 3 = 23, 50 + 0 = 50, 5 +
    // 1 = 6. The first two rows store the same values and differ in the flag, so the old count of
    // 5 must outlast the wallet event.
    const Case cases[] = {
        {"a wallet change leaves it", 2, 3, EventMasterInfo::wallet, QStringLiteral("当前保留版本数：5条"),
            true},
        {"advanced with three bought", 2, 3, EventMasterInfo::member, QStringLiteral("当前保留版本数：23条"),
            false},
        {"professional after a login", 3, 0, EventMasterInfo::all, QStringLiteral("当前保留版本数：50条"),
            false},
        {"back to free", 0, 1, EventMasterInfo::profile | EventMasterInfo::member,
            QStringLiteral("当前保留版本数：6条"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setMember(c.level, c.bought);
        EventBus::instance().send(EventMasterInfo(c.flags));
        QCoreApplication::processEvents();
        EXPECT_EQ(block.countLabel()->text(), c.count);
        EXPECT_EQ(!block.upgradeButton()->isHidden(), c.upgrade);
    }
}

} // namespace
