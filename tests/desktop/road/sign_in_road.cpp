// Signing in and out in the real window: the guest with a book opens the sign-in window from the
// account box, signs in with a password against a loopback app service, sees the account box change,
// keeps the guest's books apart, signs out and finds the guest with its book again.
// `sign_in_road <shot folder>`; sign_in_road.sh runs it in a fresh home under Xvfb.
#include "desktop/page/home/bookshelf/bookshelf_display_view.h"
#include "desktop/page/home/bookshelf/vm/bookshelf_display_view_vm.h"
#include "desktop/page/home/bookshelf/vm/bookshelf_item_model.h"
#include "desktop/page/home/home_menu_view.h"
#include "desktop/page/home/home_page.h"
#include "desktop/page/home/login/login_button.h"
#include "desktop/page/home/login/login_page.h"
#include "desktop/page/home/login/login_route.h"
#include "desktop/page/home/master_info.h"
#include "module/account/master.h"
#include "module/book/book_manager.h"
#include "road_driver.h"
#include "testkit/app_service/fake_app_service.h"
#include "tool/log/common_log.h"
#include "widget/button/stable_btn.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/input/app_input.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

#include <cstdio>

namespace {

// These values tie the two ends of the road together. main builds the sign-in reply from kAuthor
// and kToken, signIn types kPhone and kPassword, and walk and scanLog look for the same values in
// the request and in the log.
const QString kGuestBook = QStringLiteral("单机的书");
const QString kAuthor = QStringLiteral("墨岚作者");
const QString kPhone = QStringLiteral("13800138000");
const QString kPassword = QStringLiteral("Road_pass7");
// Parentheses matter here: they give 64 times the letter R, while braces would make a string of
// two characters.
const std::string kToken(64, 'R');

// Reads the names from the view's model in row order, not from the drawn shelf, and skips rows of
// another kind. An empty list means either that no shelf view is found or that it has no book
// rows.
QStringList shelfBooks()
{
    QStringList names;
    auto *view = RoadDriver::find<BookshelfDisplayView>();
    if (!view)
        return names;
    const BookshelfItemModel *items = view->vm()->items();
    for (int row = 0; row < items->rowCount(); ++row) {
        if (items->kind(row) == BookshelfItemModel::Kind::book)
            names << items->book(row)->name;
    }
    return names;
}

// Looked up anew on each call and null while there is no such widget, so the waits test the
// pointer before they read its text.
MasterInfo *accountBox()
{
    return RoadDriver::find<MasterInfo>();
}

// The open confirmation dialog with this title.
ConfirmDialog *confirmDialog(const QString &title)
{
    // Both conditions count: a dialog that still exists but is closed is not found. signIn can
    // therefore wait for the offer to appear and to go away with the same lookup.
    return RoadDriver::find<ConfirmDialog>(
        [&](ConfirmDialog *dialog) { return dialog->isOpen() && dialog->titleLabel()->text() == title; });
}

// The text is taken by value because the coroutine keeps its own copy across the suspensions. The
// driver and the input are only referred to and must outlive the typing.
QCoro::Task<> typeInto(RoadDriver &road, AppInput *input, QString text)
{
    co_await road.click(input->field());
    co_await road.typeKeys(text);
}

// Needs a guest whose single book is already created, and leaves the account signed in with an
// empty shelf, which is where signOut begins.
QCoro::Task<> signIn(RoadDriver &road)
{
    co_await road.waitFor(
        [] { return accountBox() && accountBox()->text() == QStringLiteral("单机模式·未登录"); },
        QStringLiteral("the account box shows the guest"));
    // The whole list is compared, so a second book or a duplicate on the shelf keeps this wait
    // from ending.
    co_await road.waitFor([] { return shelfBooks() == QStringList {kGuestBook}; },
        QStringLiteral("the guest's book is on the shelf"));
    road.shot(QStringLiteral("sign_in_1_guest"));
    co_await road.click(accountBox());
    // LoginRoute is required here as well as the page, because its absence is later taken as the
    // sign that the window has closed.
    co_await road.waitFor(
        [] {
            auto *page = RoadDriver::find<LoginPage>();
            return page && page->isReady() && RoadDriver::find<LoginRoute>();
        },
        QStringLiteral("the account box opens the sign-in window"));
    co_await road.settle(400);
    road.shot(QStringLiteral("sign_in_2_window"));
    // The page is looked up once more, as the pointer in the wait is local to it. It is last used
    // for the click on the sign-in button; after that the window goes away.
    auto *page = RoadDriver::find<LoginPage>();
    co_await typeInto(road, page->phoneInput(), kPhone);
    co_await typeInto(road, page->secretInput(), kPassword);
    // The agreement is clicked before the button's look is read, so that check sees the state
    // after all three inputs.
    co_await road.click(page->agreement());
    if (!page->loginButton()->activeLook())
        throw RoadFailure("the sign-in button is not active with both fields filled");
    road.shot(QStringLiteral("sign_in_3_filled"));
    co_await road.click(page->loginButton());
    co_await road.waitFor(
        [] { return !RoadDriver::find<LoginRoute>(); }, QStringLiteral("the sign-in window closes"));
    co_await road.waitFor([] { return accountBox() && accountBox()->text() == kAuthor; },
        QStringLiteral("the account box shows the author"));
    // The account box shows only a name. This asks the account module itself, and 8801 is the uid
    // that main puts into the sign-in reply.
    if (!Master::isUserLogged() || Master::uid() != 8801)
        throw RoadFailure("the account is not signed in");
    // The guest's books are offered to the account; the author keeps them apart.
    co_await road.waitFor([] { return confirmDialog(QStringLiteral("发现单机数据")) != nullptr; },
        QStringLiteral("the guest's books are offered"));
    co_await road.settle(300);
    road.shot(QStringLiteral("sign_in_4_signed_in"));
    // Declining the offer is what makes the empty shelf below the right outcome: the guest's book
    // must not show up under the account.
    co_await road.click(confirmDialog(QStringLiteral("发现单机数据"))->cancelButton());
    co_await road.waitFor([] { return confirmDialog(QStringLiteral("发现单机数据")) == nullptr; },
        QStringLiteral("the offer closes"));
    co_await road.waitFor(
        [] { return shelfBooks().isEmpty(); }, QStringLiteral("the account's shelf is empty"));
}

// Tries up to 20 times and stops as soon as the uid is 0. Running out of tries does not throw
// here; the wait for the guest's text after the loop then decides.
QCoro::Task<> signOut(RoadDriver &road)
{
    // A sync that runs refuses the sign-out for a moment: the author tries again.
    for (int attempt = 0; attempt < 20 && Master::uid() != 0; ++attempt) {
        co_await road.click(accountBox());
        co_await road.waitFor([] { return RoadDriver::findText(QStringLiteral("退出登录")) != nullptr; },
            QStringLiteral("the account menu opens"));
        road.shot(QStringLiteral("sign_in_5_menu"));
        co_await road.click(RoadDriver::findText(QStringLiteral("退出登录")));
        // Gives the sign-out time to take effect before the loop reads the uid again; otherwise a
        // sign-out still under way would lead to another click on the account box.
        co_await road.settle(500);
    }
    co_await road.waitFor(
        [] { return accountBox() && accountBox()->text() == QStringLiteral("单机模式·未登录"); },
        QStringLiteral("the account box shows the guest again"));
    // The same comparison as before the sign-in, so the guest must get back exactly the one book
    // it had.
    co_await road.waitFor([] { return shelfBooks() == QStringList {kGuestBook}; },
        QStringLiteral("the guest's book is back on the shelf"));
    road.shot(QStringLiteral("sign_in_6_guest_again"));
}

// Nothing secret of the sign-in reached the log.
void scanLog()
{
    // Lines still buffered would be missing from the file read below, so they are written out
    // first.
    CommonLog::flush();
    QFile file(CommonLog::currentLogFile());
    if (!file.open(QIODevice::ReadOnly))
        throw RoadFailure("the log cannot be read");
    const QString log = QString::fromUtf8(file.readAll());
    // On a hit only the first four characters go into the message, "Road..." for the password, so
    // the failure does not repeat the whole secret.
    for (const QString &secret : {kPassword, QString::fromStdString(kToken)}) {
        if (log.contains(secret))
            throw RoadFailure(("the log holds a secret: " + secret.left(4) + "...").toStdString());
    }
    // Guards the search above: an empty log or the wrong file would hold no secret either and
    // would pass unnoticed.
    if (!log.contains(QStringLiteral("loginByPassword success")))
        throw RoadFailure("the log does not tell of the sign-in");
}

// The book is created before signIn, which waits for it, and the log is read last so that it
// covers both the sign-in and the sign-out.
QCoro::Task<> walk(RoadDriver &road, FakeAppService *service)
{
    co_await road.waitFor(
        [] { return RoadDriver::find<HomePage>() && RoadDriver::find<BookshelfDisplayView>(); },
        QStringLiteral("the home page shows the shelf"));
    auto creating = bookManager().create(kGuestBook, FileValue {}, QString());
    co_await std::move(creating);
    co_await signIn(road);
    // A missing key reads as an empty string and so fails the comparison just as a wrong value
    // does.
    const Json body = service->body("/oauth/loginEasy");
    if (body.value("identity", "") != kPhone.toStdString()
        || body.value("credential", "") != kPassword.toStdString())
        throw RoadFailure("the sign-in request does not carry the phone and the password");
    co_await signOut(road);
    // Exactly one call is expected however often signOut had to try, so a refused attempt must not
    // have reached the service.
    if (service->count("/primary/auth/logout") != 1)
        throw RoadFailure("the service was not told of the sign-out");
    scanLog();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: sign_in_road <shot folder>\n");
        return 2;
    }
    QApplication app(argc, argv);

    // The app service of this run; the sync service is nowhere (its calls fail, as offline).
    FakeAppService service;
    service.ok("/oauth/loginEasy",
        FakeAppService::loginData(8801, kToken, kAuthor.toStdString(), "13800138000", 66));
    service.ok("/primary/auth/logout");
    service.fail("/version/check", 1310, "已是最新版本");
    // Both hosts are set before runProgram, so they are in the environment by the time the program
    // runs.
    qputenv("CORVANE_APP_HOST", service.base().toUtf8());
    qputenv("CORVANE_SYNC_HOST", "http://127.0.0.1:9");

    const QString shots = QString::fromLocal8Bit(argv[1]);
    // The lambda is no coroutine itself; it hands the service's address to walk, which keeps it in
    // its own frame. The service lives in main until runProgram has returned.
    return RoadDriver::runProgram(
        "sign_in_road", shots, [&service](RoadDriver &road) { return walk(road, &service); });
}
