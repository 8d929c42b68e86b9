// The user centre in the real window: the first start signs in from the account box, opens the user
// centre, changes the nickname and sets a pattern lock drawn with the mouse; the second start in the
// same home is held by the pattern lock until the pattern is drawn again.
// `user_centre_road first|again <shot folder>`; user_centre_road.sh runs both in a fresh home.
#include "desktop/page/home/bookshelf/bookshelf_display_view.h"
#include "desktop/page/home/home_page.h"
#include "desktop/page/home/login/login_button.h"
#include "desktop/page/home/login/login_page.h"
#include "desktop/page/home/login/login_route.h"
#include "desktop/page/home/master_info.h"
#include "desktop/page/home/menu_list.h"
#include "desktop/page/home/mine/mine_view.h"
#include "desktop/page/home/user/account_bind_page.h"
#include "desktop/page/home/user/gesture_recognize_page.h"
#include "desktop/page/home/user/profile_dialogs.h"
#include "desktop/page/home/user/user_info_view.h"
#include "module/account/master.h"
#include "module/helper/gesture_lock.h"
#include "road_driver.h"
#include "testkit/app_service/fake_app_service.h"
#include "tool/log/common_log.h"
#include "widget/button/stable_btn.h"
#include "widget/button/toggles.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/gesture/gesture_view.h"
#include "widget/input/app_input.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <cstdio>

namespace {

// The two starts share these values through the home folder. The first start replaces kAuthor with
// kNewName and stores kPattern; the second signs in nowhere and expects to find both.
const QString kAuthor = QStringLiteral("墨岚作者");
const QString kNewName = QStringLiteral("新笔名");
const QString kPhone = QStringLiteral("13800138000");
const QString kPassword = QStringLiteral("Road_pass7");
const std::string kToken(64, 'U');
// Points are numbered row by row on a grid of three by three: 0, 1, 2 run along the top, then 5
// and 8 go down the right side.
const QList<int> kPattern {0, 1, 2, 5, 8};

// Null while there is no account box, so each wait tests it before reading the text.
MasterInfo *accountBox()
{
    return RoadDriver::find<MasterInfo>();
}

// The click comes before the keys so that they go to this field and not to the one used before.
// The text is a copy held by the coroutine while it is suspended.
QCoro::Task<> typeInto(RoadDriver &road, AppInput *input, QString text)
{
    co_await road.click(input->field());
    co_await road.typeKeys(text);
}

// Draws the pattern on the pad with the mouse: press on the first point, drag through the others.
QCoro::Task<> drawPattern(RoadDriver &road, QList<int> points)
{
    auto *page = RoadDriver::find<GestureRecognizePage>();
    if (!page)
        throw RoadFailure("no pattern page to draw on");
    // The mouse events go straight to the view that draws the lines, so the points below are in
    // its own coordinates.
    QWidget *pad = page->pad()->lineView();
    // Cells are 96 wide and high, and 48 is half of that. Point 5 is column 2, row 1, so its
    // centre is (240, 144); point 8 lies at (240, 240).
    auto centre = [](int index) { return QPoint(48 + 96 * (index % 3), 48 + 96 * (index / 3)); };
    // The list must not be empty, as its first and last points are read without a check.
    QTest::mousePress(pad, Qt::LeftButton, {}, centre(points.first()));
    // The first point is visited again by a move that does not leave the spot of the press. The
    // pause after each move lets the program handle it before the next one.
    for (int point : points) {
        QTest::mouseMove(pad, centre(point));
        co_await road.settle(30);
    }
    // The release ends the stroke on the last point. The pad is not touched after it, since the
    // page may close once the pattern is accepted.
    QTest::mouseRelease(pad, Qt::LeftButton, {}, centre(points.last()));
    co_await road.settle(100);
}

// Only the first start runs this. It ends when the account box shows kAuthor, the name that
// changeNickname expects to find in the profile.
QCoro::Task<> signIn(RoadDriver &road)
{
    co_await road.waitFor(
        [] { return accountBox() && accountBox()->text() == QStringLiteral("单机模式·未登录"); },
        QStringLiteral("the account box shows the guest"));
    co_await road.click(accountBox());
    // The input fields are used only once the page reports that it is ready; finding the page
    // alone is not enough.
    co_await road.waitFor(
        [] {
            auto *page = RoadDriver::find<LoginPage>();
            return page && page->isReady();
        },
        QStringLiteral("the sign-in window opens"));
    co_await road.settle(400);
    auto *page = RoadDriver::find<LoginPage>();
    co_await typeInto(road, page->phoneInput(), kPhone);
    co_await typeInto(road, page->secretInput(), kPassword);
    co_await road.click(page->agreement());
    co_await road.click(page->loginButton());
    co_await road.waitFor(
        [] { return !RoadDriver::find<LoginRoute>(); }, QStringLiteral("the sign-in window closes"));
    co_await road.waitFor([] { return accountBox() && accountBox()->text() == kAuthor; },
        QStringLiteral("the account box shows the author"));
}

QCoro::Task<> changeNickname(RoadDriver &road, FakeAppService *service)
{
    auto *menu = RoadDriver::find<MenuList>();
    // The menu entry is picked by its index, so a change in the order of the menu has to be
    // followed here.
    co_await road.click(menu->entry(3));
    co_await road.waitFor(
        [] { return RoadDriver::find<MineView>() != nullptr; }, QStringLiteral("the user centre opens"));
    co_await road.click(RoadDriver::find<MineView>()->row(QStringLiteral("个人资料")));
    // Waits for the old name and not just for the view, so that the new name seen later is known
    // to be a change.
    co_await road.waitFor(
        [] {
            auto *view = RoadDriver::find<UserInfoView>();
            return view && view->nameLabel()->text() == kAuthor;
        },
        QStringLiteral("the profile shows the name"));
    road.shot(QStringLiteral("user_centre_1_profile"));
    co_await road.click(RoadDriver::find<UserInfoView>()->nameButton());
    co_await road.waitFor(
        [] {
            auto *dialog = RoadDriver::find<ModifyNameDialog>();
            return dialog && dialog->isOpen() && dialog->isReady();
        },
        QStringLiteral("the name dialog opens"));
    auto *dialog = RoadDriver::find<ModifyNameDialog>();
    // The old name is removed first; what was left of it would stand beside the new one and fail
    // the exact comparison below.
    dialog->input()->field()->clear();
    co_await road.click(dialog->input()->field());
    // The name is entered as an input method would do it, with the Latin letters and the text they
    // turn into, instead of key by key as in typeInto.
    co_await road.commitInputMethod(QStringLiteral("xinbiming"), kNewName);
    if (dialog->input()->field()->text() != kNewName)
        throw RoadFailure("the name field holds " + dialog->input()->field()->text().toStdString());
    co_await road.click(dialog->confirmButton());
    // The body is read further down, so the request has to have arrived at the service first.
    co_await road.waitFor([service] { return service->count("/primary/user/profile/modify") == 1; },
        QStringLiteral("the profile change is sent"));
    co_await road.waitFor(
        [] {
            auto *view = RoadDriver::find<UserInfoView>();
            return view && view->nameLabel()->text() == kNewName;
        },
        QStringLiteral("the profile shows the new name"));
    // The whole body is compared: one target, "name", with one value. A further field sent along
    // with the name would fail here too.
    const Json body = service->body("/primary/user/profile/modify");
    if (body != Json {{"targets", {"name"}}, {"values", {kNewName.toStdString()}}})
        throw RoadFailure("the profile change does not carry the new name: " + body.dump());
    // The account box lies outside the profile view, so this shows that the change also reaches
    // the rest of the window.
    co_await road.waitFor([] { return accountBox() && accountBox()->text() == kNewName; },
        QStringLiteral("the account box shows the new name"));
    road.shot(QStringLiteral("user_centre_2_renamed"));
}

// Starts from the user centre that changeNickname left open; the row is taken from MineView
// without a null check, so the order of the two in walk matters.
QCoro::Task<> setPatternLock(RoadDriver &road)
{
    co_await road.click(RoadDriver::find<MineView>()->row(QStringLiteral("账号与安全")));
    co_await road.waitFor(
        [] {
            auto *page = RoadDriver::find<AccountBindPage>();
            return page && page->isReady();
        },
        QStringLiteral("the account page opens"));
    co_await road.click(RoadDriver::find<AccountBindPage>()->gestureBox());
    co_await road.waitFor(
        [] {
            auto *page = RoadDriver::find<GestureRecognizePage>();
            return page && page->isReady();
        },
        QStringLiteral("the pattern page opens"));
    co_await road.settle(400);
    co_await drawPattern(road, kPattern);
    // The changed title tells that the first drawing was accepted. Without this wait the second
    // drawing could begin while the page is still handling the first.
    co_await road.waitFor(
        [] {
            auto *page = RoadDriver::find<GestureRecognizePage>();
            return page && page->titleLabel()->text() == QStringLiteral("确认图案密码");
        },
        QStringLiteral("the pattern is asked again"));
    road.shot(QStringLiteral("user_centre_3_confirm"));
    // The confirmation has to repeat the same points, so both drawings use kPattern.
    co_await drawPattern(road, kPattern);
    co_await road.waitFor(
        [] { return !RoadDriver::find<GestureRecognizePage>(); }, QStringLiteral("the pattern page closes"));
    co_await road.waitFor(
        [] {
            auto *page = RoadDriver::find<AccountBindPage>();
            return page && page->gestureBox()->value();
        },
        QStringLiteral("the switch shows the lock on"));
    // The switch only shows a state. This asks for the stored pattern, without which the second
    // start would have nothing to ask for.
    if (!GestureLock::isSet())
        throw RoadFailure("no pattern stored");
}

// The second start's whole road: it needs the pattern and the name that the first start left in
// the same home.
QCoro::Task<> unlock(RoadDriver &road)
{
    co_await road.waitFor(
        [] {
            auto *page = RoadDriver::find<GestureRecognizePage>();
            return page && page->isReady();
        },
        QStringLiteral("the start asks for the pattern"));
    co_await road.settle(500);
    road.shot(QStringLiteral("user_centre_4_locked"));
    // A lock with a visible close button could be passed without the pattern, so the button must
    // be hidden.
    if (RoadDriver::find<GestureRecognizePage>()->closeButton()->isVisible())
        throw RoadFailure("the unlock can be closed");
    // Shares its first three points with kPattern and then goes to the middle, 4, instead of 5, so
    // a comparison of the beginning alone would not refuse it.
    const QList<int> wrong {0, 1, 2, 4};
    co_await drawPattern(road, wrong);
    // The refusal has to be on screen before the right pattern is drawn, so that the two strokes
    // are judged one after the other.
    co_await road.waitFor(
        [] {
            auto *page = RoadDriver::find<GestureRecognizePage>();
            return page && page->errorLabel()->text() == QStringLiteral("图案密码验证错误");
        },
        QStringLiteral("a wrong pattern is refused"));
    co_await drawPattern(road, kPattern);
    co_await road.waitFor([] { return !RoadDriver::find<GestureRecognizePage>(); },
        QStringLiteral("the right pattern unlocks"));
    // No reply that main prepares contains the new name, and this run does not sign in, so the
    // name has to come from what the first start kept.
    co_await road.waitFor([] { return accountBox() && accountBox()->text() == kNewName; },
        QStringLiteral("the account box shows the new name after the restart"));
    road.shot(QStringLiteral("user_centre_5_unlocked"));
}

// Runs at the end of both starts, so setting the pattern and unlocking with it are each followed
// by a search of the log.
void scanLog()
{
    CommonLog::flush();
    QFile file(CommonLog::currentLogFile());
    if (!file.open(QIODevice::ReadOnly))
        throw RoadFailure("the log cannot be read");
    const QString log = QString::fromUtf8(file.readAll());
    // The pattern is searched for in two spellings, with and without spaces after the commas, as a
    // list of numbers may be written either way.
    for (const QString &secret :
        QStringList {QStringLiteral("0,1,2,5,8"), QStringLiteral("0, 1, 2, 5, 8"), kPassword}) {
        if (log.contains(secret))
            throw RoadFailure(("the log holds a secret: " + secret).toStdString());
    }
}

// The first start must have finished in this home before the second can pass. The second does not
// wait for the home page, because the lock comes first.
QCoro::Task<> walk(RoadDriver &road, bool first, FakeAppService *service)
{
    if (first) {
        co_await road.waitFor(
            [] { return RoadDriver::find<HomePage>() && RoadDriver::find<BookshelfDisplayView>(); },
            QStringLiteral("the home page shows the shelf"));
        co_await signIn(road);
        co_await changeNickname(road, service);
        co_await setPatternLock(road);
    } else {
        co_await unlock(road);
    }
    scanLog();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: user_centre_road first|again <shot folder>\n");
        return 2;
    }
    QApplication app(argc, argv);

    // Only the exact word "first" chooses the first start; any other word, "again" or a misspelt
    // one, leads to unlock.
    const bool first = QString::fromLocal8Bit(argv[1]) == QStringLiteral("first");
    FakeAppService service;
    service.ok("/oauth/loginEasy",
        FakeAppService::loginData(8802, kToken, kAuthor.toStdString(), "13800138000", 66));
    service.ok("/primary/user/profile/modify");
    // The user information: the short token the account's calls carry.
    service.ok("/primary/user/info", {{"basic", {{"token", "road-short-token"}, {"channel", "road"}}}});
    service.fail("/version/check", 1310, "已是最新版本");
    // The hosts have to be in the environment before runProgram starts the road.
    qputenv("CORVANE_APP_HOST", service.base().toUtf8());
    qputenv("CORVANE_SYNC_HOST", "http://127.0.0.1:9");

    const QString shots = QString::fromLocal8Bit(argv[2]);
    // The flag is copied and the service is passed on by address; the service stays alive in main
    // until runProgram returns.
    return RoadDriver::runProgram("user_centre_road", shots,
        [first, &service](RoadDriver &road) { return walk(road, first, &service); });
}
