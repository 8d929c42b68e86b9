/*
 * Runs the profile page's view model against a service double and checks both the texts it shows
 * and the requests it sends. The fixture signs in an account with a stored profile and then clears
 * the request log; a test may change the account or prepare service answers before it starts the
 * view model. Later checks read the view model, the recorded request bodies and the signed-in
 * account. The last test needs no fixture and exercises the date chooser's model alone.
 */
#include "desktop/page/home/user/vm/birth_date_choice.h"
#include "desktop/page/home/user/vm/user_info_view_vm.h"
#include "module/resource/fake_object_store.h"
#include "module/resource/resource_manager.h"
#include "testkit/case_name.h"
#include "user_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The profile page's view model for a signed-in account with a stored profile.
class ProfileVmTest : public UserFixture
{
protected:
    void SetUp() override
    {
        UserFixture::SetUp();
        AccountPo user;
        user.uid = 42;
        // The birthday is kept as year.month.day without leading zeros, and gender 2 is the value
        // shown as "女".
        user.token = QString::fromStdString(longToken('P'));
        user.sToken = QStringLiteral("short-token-42");
        user.name = QStringLiteral("墨客");
        user.gender = 2;
        user.birthday = QStringLiteral("1990.3.7");
        waitFor(Master::login(user));
        // Comes after the login, so that the checks for an empty request list see nothing but what
        // the test itself caused.
        service().reset();
    }

    // Kept out of SetUp so that a test can first store another profile or prepare answers.
    void startVm()
    {
        vm = std::make_unique<UserInfoViewVm>();
        start(*vm, screen);
    }
    void TearDown() override
    {
        // The view model goes first, while the fixture it was started in still stands.
        vm.reset();
        UserFixture::TearDown();
    }

    ScreenHost screen;
    std::unique_ptr<UserInfoViewVm> vm;
};

TEST_F(ProfileVmTest, TheStoredProfileIsShownAndTheCurrentNameSendsNothing)
{
    startVm();
    EXPECT_EQ(vm->name(), QStringLiteral("墨客"));
    EXPECT_EQ(vm->sexText(), QStringLiteral("女"));
    EXPECT_EQ(vm->birthText(), QStringLiteral("1990年3月7日"));
    EXPECT_EQ(vm->presetBirthday(), QDate(1990, 3, 7));
    EXPECT_EQ(vm->avatarSource(), UserInfoViewVm::AvatarSource::placeholder);
    waitFor(vm->nameChosen(QStringLiteral("墨客")));
    EXPECT_TRUE(service().requests().empty());
    // The text "未选择" and an empty date both mean that nothing was picked, so neither sends a
    // request.
    waitFor(vm->sexChosen(QStringLiteral("未选择")));
    waitFor(vm->birthdayChosen(std::nullopt));
    EXPECT_TRUE(service().requests().empty());
}

TEST_F(ProfileVmTest, ABirthdayOfTwoPartsShowsNothingChosen)
{
    AccountPo user = Master::account();
    // With the day missing, no partial date such as "1990年3月" is shown.
    user.birthday = QStringLiteral("1990.3");
    waitFor(Master::login(user));
    startVm();
    EXPECT_EQ(vm->birthText(), QStringLiteral("未选择"));
    EXPECT_EQ(vm->presetBirthday(), std::nullopt);
}

TEST_F(ProfileVmTest, ARefusedNameIsSentAgainWithTheNextChange)
{
    startVm();
    service().fail("/primary/user/profile/modify", 1301, "昵称含有敏感词");
    waitFor(vm->nameChosen(QStringLiteral("新名字")));
    EXPECT_EQ(fails, QStringList {QStringLiteral("昵称含有敏感词")});
    EXPECT_EQ(vm->name(), QStringLiteral("墨客"));

    service().ok("/primary/user/profile/modify");
    waitFor(vm->birthdayChosen(QDate(2000, 2, 5)));
    // The refused name was kept, so the birthday carries it along. Targets and values pair up by
    // position: "name" with "新名字", "birthday" with "2000.2.5".
    EXPECT_EQ(service().body("/primary/user/profile/modify"),
        (Json {{"targets", {"name", "birthday"}}, {"values", {"新名字", "2000.2.5"}}}));
    EXPECT_EQ(vm->birthText(), QStringLiteral("2000年2月5日"));
    EXPECT_EQ(Master::birthday(), QStringLiteral("2000.2.5"));
    EXPECT_EQ(Master::name(), QStringLiteral("新名字"));
}

TEST_F(ProfileVmTest, TheCroppedAvatarIsUploadedToTheStoreAndThenShown)
{
    FakeObjectStore store("AKIDavatar", "avatarSecret", "ap-shanghai");
    // Key id, secret and region repeat those the store was built with.
    service().ok("/primary/resource/token",
        {{"key", "avatar/42.jpg"}, {"secretId", "AKIDavatar"}, {"secretKey", "avatarSecret"},
            {"endpoint", store.endpoint()}, {"region", "ap-shanghai"}, {"bucket", "avatars-1"},
            {"link", "https://cdn.example.cn/"}});
    service().ok("/primary/user/profile/modify");
    const QString file = path(QStringLiteral("cropped.jpg"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray("\xFF\xD8\xFF", 3) + QByteArray(2000, 'j'));
    out.close();
    startVm();
    waitFor(vm->avatarCropped(file));
    EXPECT_TRUE(store.object("/avatars-1/avatar/42.jpg").has_value());
    // The address sent is link plus key, while the object above lies under bucket plus key.
    EXPECT_EQ(service().body("/primary/user/profile/modify"),
        (Json {{"targets", {"avatar"}}, {"values", {"https://cdn.example.cn/avatar/42.jpg"}}}));
    EXPECT_EQ(vm->avatarSource(), UserInfoViewVm::AvatarSource::localFile);
    EXPECT_EQ(vm->localAvatar(), file);
}

TEST_F(ProfileVmTest, AnAvatarTooLargeIsRefusedBeforeAnythingIsSent)
{
    const QString file = path(QStringLiteral("huge.jpg"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // 50 << 20 is 52428800 bytes; resizing sets that length without writing the content.
    ASSERT_TRUE(out.resize(qint64(50) << 20));
    out.close();
    startVm();
    waitFor(vm->avatarCropped(file));
    EXPECT_EQ(fails, QStringList {ResourceManager::tooLargeMessage()});
    EXPECT_TRUE(service().requests().empty());
    EXPECT_EQ(vm->avatarSource(), UserInfoViewVm::AvatarSource::placeholder);
}

TEST(BirthDateChoiceTest, TheDayListFollowsTheChosenYearAndMonth)
{
    BirthDateChoice choice(std::nullopt, 2026);
    EXPECT_EQ(choice.years().first(), 2026);
    EXPECT_EQ(choice.years().last(), 1921);
    EXPECT_EQ(choice.days().size(), 31);
    choice.chooseYear(2000);
    choice.chooseMonth(2);
    // 2000 is divisible by 400 and so a leap year.
    EXPECT_EQ(choice.days().size(), 29);
    choice.chooseDay(29);
    EXPECT_EQ(choice.date(), QDate(2000, 2, 29));
    // Another year without 29 February lets the day go instead of moving it to 1 March.
    choice.chooseYear(2001);
    EXPECT_EQ(choice.days().size(), 28);
    EXPECT_EQ(choice.day(), std::nullopt);
    EXPECT_EQ(choice.date(), std::nullopt);
    choice.chooseDay(28);
    // April has a 28th as well, so it is the change of month itself that clears the day.
    choice.chooseMonth(4);
    EXPECT_EQ(choice.day(), std::nullopt) << "a new month clears the day";

    BirthDateChoice preset(QDate(1990, 3, 7), 2026);
    EXPECT_EQ(preset.date(), QDate(1990, 3, 7));
    EXPECT_EQ(BirthDateChoice::yearText(std::nullopt), QStringLiteral("未选择"));
}

} // namespace
