/*
 * Checks the two guards in front of online features for a guest, an offline user and a signed-in
 * account. userServiceFunction refuses with a toast, while checkUserLogin refuses by opening the
 * login. The fixture counts both effects, so each guard is also shown not to cause the other's.
 */
#include "module/helper/user_helper.h"
#include "module/write/master_stand_in.h"
#include "testkit/temp_home.h"
#include "tool/app/app_services.h"
#include "tool/storage/local_value_storage.h"
#include "tool/toast/toasts.h"

#include <gtest/gtest.h>

namespace {

struct ModeCase
{
    const char *name;
    // Tells the two refused modes apart: 0 is the guest, while 42 without a sign-in is the offline
    // user, who gets another text.
    qint64 uid;
    bool signedIn;
    const char *toast; // empty: none
};

void PrintTo(const ModeCase &c, std::ostream *os)
{
    *os << c.name;
}

// The guards against the real account state over a real account file.
class UserHelperTest
    : public TempHomeTest
    , public ::testing::WithParamInterface<ModeCase>
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        waitFor(kv().preInit(home()));
        master.makeCurrent(home(), GetParam().uid, GetParam().signedIn);
        // The toast source is shared by the whole process. Using _context as receiver ends the
        // connection with this fixture, so the captured pointer is not used after it.
        QObject::connect(Toasts::instance(), &Toasts::toastRequested, &_context,
            [this](const QString &text) { toasts << text; });
        AppServices::instance().gotoLogin = [this] { ++logins; };
    }
    void TearDown() override
    {
        // The hook captures this fixture and sits in a process-wide object, so it must be emptied
        // before the fixture goes.
        AppServices::instance().gotoLogin = {};
        waitFor(kv().waitForWrites());
        master.release();
    }

    MasterStandIn master;
    QStringList toasts;
    int logins = 0;

private:
    QObject _context;
};

TEST_P(UserHelperTest, OnlineFeaturesNeedASignedInAccount)
{
    const bool logged = GetParam().signedIn;
    EXPECT_EQ(UserHelper::userServiceFunction(), logged);
    const QString toast = QString::fromUtf8(GetParam().toast);
    EXPECT_EQ(toasts, toast.isEmpty() ? QStringList() : QStringList {toast});
    EXPECT_EQ(logins, 0);

    // The second guard may add a login but no toast, so the toast count below is still that of the
    // first call.
    EXPECT_EQ(UserHelper::checkUserLogin(), logged);
    EXPECT_EQ(logins, logged ? 0 : 1);
    EXPECT_EQ(toasts.size(), toast.isEmpty() ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, UserHelperTest,
    ::testing::Values(ModeCase {"Guest", 0, false, "单机模式无法使用该功能，请登录账号"},
        ModeCase {"OfflineUser", 42, false, "离线模式无法使用该功能，请重新登录"},
        ModeCase {"SignedIn", 42, true, ""}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
