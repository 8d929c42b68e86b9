/*
 * Drives the whole race tab in a test window, from sign-in to its dialogs, with the fake service
 * giving the answers. A test signs in or out and sets the answers first, then calls openTab(),
 * because the tab starts asking as soon as it starts. From there it clicks, types and scrolls as a
 * user would, and waits for the result, since answers arrive through the event loop. What was
 * asked is read back from the service, and notices and errors from the fixture's infos and fails
 * lists.
 */
#include "desktop/page/race/hall/hall_parts.h"
#include "desktop/page/race/hall/selected_btn.h"
#include "desktop/page/race/hall/spelling_create_dialog.h"
#include "desktop/page/race/hall/spelling_hall_view.h"
#include "desktop/page/race/hall/spelling_history_dialog.h"
#include "desktop/page/race/hall/spelling_home_view.h"
#include "desktop/page/race/hall/spelling_in_room_view.h"
#include "desktop/page/race/hall/spelling_password_dialog.h"
#include "desktop/page/race/hall/spelling_rule_dialog.h"
#include "desktop/page/race/hall/spelling_search_dialog.h"
#include "race_hall_fixture.h"
#include "widget/button/stable_btn.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/display/app_image.h"
#include "widget/display/marquee_label.h"
#include "widget/icon/icon_font.h"
#include "widget/input/input_box.h"
#include "widget/list/list_pager.h"
#include "widget/scroll/pull_refresh_area.h"
#include "widget/window_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// The race tab in a real (offscreen) window against the fake race service.
class SpellingHomeViewTest : public RaceHallFixture
{
protected:
    void SetUp() override
    {
        RaceHallFixture::SetUp();
        window = std::make_unique<TestWindow>();
    }

    // The view goes first, while the window and the room services it uses are still there. Events
    // left in the queue then run before the base fixture puts the standard services back.
    void TearDown() override
    {
        delete view;
        window.reset();
        QCoreApplication::processEvents();
        RaceHallFixture::TearDown();
    }

    // Opens the tab at a fixed size, set before start(), because how many rooms fill the hall
    // depends on its height. Returns once the view model has a status text, which is when the tab
    // knows whether it shows a reason, the hall or the room. An assertion failing in here leaves
    // only this helper, not the test.
    void openTab()
    {
        view = new SpellingHomeView(window->window);
        view->setGeometry(0, 0, 836, 729);
        view->start();
        view->show();
        ASSERT_TRUE(waitUntil([&] { return view->vm()->statusText().has_value(); }));
    }

    // A single last page: with next false the pager has nothing more to ask for.
    static Json roomsPage(const Json &rooms) { return Json {{"next", false}, {"data", rooms}}; }

    // One touchpad event over the list, with positive pixels pulling the content down. The phase
    // tells a finger still moving (ScrollUpdate) from one lifted (ScrollEnd), and a pull takes
    // effect on the latter.
    static void touchpad(QWidget *viewport, int pixels, Qt::ScrollPhase phase)
    {
        const QPointF at(60, 30);
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(0, pixels), QPoint(0, pixels * 4),
            Qt::NoButton, Qt::NoModifier, phase, false);
        QCoreApplication::sendEvent(viewport, &event);
    }

    // Types key by key, so the field's input filter sees each character as it would from a
    // keyboard. The text is added to what the field already holds; clear it first to replace it.
    static void type(InputBox *box, const QString &text)
    {
        box->field()->setFocus();
        QTest::keyClicks(box->field(), text);
    }

    // The list scrolled to its end and the wheel turned down there once more, resting at once.
    static void wheelAtEnd(QAbstractScrollArea *area)
    {
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        const QPointF at(60, 60);
        QWheelEvent wheel(at, area->viewport()->mapToGlobal(at), QPoint(0, -30), QPoint(0, -120),
            Qt::NoButton, Qt::NoModifier, Qt::ScrollEnd, false);
        QCoreApplication::sendEvent(area->viewport(), &wheel);
    }
    // The pages asked of the path, in order.
    std::vector<int> pagesAsked(const std::string &path) const
    {
        // The index passed to body() picks one request out of those made, so a page asked twice
        // appears twice.
        std::vector<int> pages;
        for (size_t i = 0; i < service().count(path); ++i)
            pages.push_back(service().body(path, int(i))["page"].get<int>());
        return pages;
    }
    // Turns the wheel at the end until the pager has no page left (a few times at most).
    static void loadToTheEnd(QAbstractScrollArea *area, ListPager *pager)
    {
        // Waits before each turn, so that it does not fall into a load already running, and again
        // after it for the page to arrive. The limit of four ends the loop if the pager never
        // reaches its end; the callers then notice by the counts they check.
        for (int i = 0; i < 4 && pager->state() != ListPager::State::noMore; ++i) {
            ASSERT_TRUE(waitUntil([&] { return pager->state() != ListPager::State::loading; }));
            wheelAtEnd(area);
            ASSERT_TRUE(waitUntil([&] { return pager->state() != ListPager::State::loading; }));
        }
    }

    std::unique_ptr<TestWindow> window;
    // The window is the view's parent and may delete it, in which case the pointer turns null and
    // the delete in TearDown() does nothing.
    QPointer<SpellingHomeView> view;
};

// Three pages of three rooms: page 2 is asked while the first does not fill the hall, the rest at
// its end; a page that failed is asked again only when the author asks.
TEST_F(SpellingHomeViewTest, TheHallLoadsPagesWhileItIsNotFullAndAtItsEnd)
{
    signIn(55);
    service().ok("/spelling/lobby/welcome", raceWelcomeJson(6));
    // Gives each room its own number: page 1 has 10010 to 10012, page 2 has 10020 to 10022.
    const auto room = [](int page, int index) { return raceRoomJson(10000 + page * 10 + index); };
    // Three pages of three rooms, of which page 2 fails.
    service().paged("/spelling/lobby/rooms", 3, 3, room, {2});
    openTab();
    ASSERT_TRUE(waitUntil([&] { return view->hallView() && view->hallView()->cards().size() == 3; }));
    SpellingHallView *hall = view->hallView();
    ASSERT_TRUE(waitUntil([&] { return hall->pager()->state() == ListPager::State::failed; }))
        << "page 2 is asked while page 1 does not fill the hall";
    // Lets a wrongly repeated request happen before the count, so that a pager retrying by itself
    // after the failure would be caught.
    settleEvents();
    EXPECT_EQ(pagesAsked("/spelling/lobby/rooms"), (std::vector<int> {1, 2}));

    // The same pages without the failure. The first turn of the wheel asks for page 2 again, the
    // next for page 3, hence 1, 2, 2, 3 and nine cards.
    service().paged("/spelling/lobby/rooms", 3, 3, room);
    loadToTheEnd(hall->list(), hall->pager());
    EXPECT_EQ(hall->cards().size(), 9);
    EXPECT_EQ(pagesAsked("/spelling/lobby/rooms"), (std::vector<int> {1, 2, 2, 3}));
}

// The history the same way, with the footer saying what it does.
TEST_F(SpellingHomeViewTest, TheHistoryLoadsPagesWhileItIsNotFullAndAtItsEnd)
{
    signIn(56);
    service().ok("/spelling/lobby/welcome", raceWelcomeJson(6));
    // The hall stays empty here, so only the history has pages to load.
    service().ok("/spelling/lobby/rooms", roomsPage(Json::array()));
    const auto record = [](int page, int index) {
        return Json {{"id", page * 10 + index}, {"roomNo", 12345}, {"play", 1}, {"condition", "1000"},
            {"waiver", false}, {"victory", false}, {"rank", "第2名"}, {"words", 800},
            {"startAt", QDateTime(QDate(2023, 5, 1), QTime(20, 30)).toSecsSinceEpoch()}};
    };
    service().paged("/spelling/record/list", 3, 3, record, {2});
    openTab();
    view->menu(QStringLiteral("历史战绩"))->click();
    auto *history = window->openDialog<SpellingHistoryDialog>();
    ASSERT_NE(history, nullptr);
    ASSERT_TRUE(waitUntil([&] { return history->pager()->state() == ListPager::State::failed; }))
        << "page 2 is asked while page 1 does not fill the list";
    // The failed page leaves the three rows of page 1 in place.
    EXPECT_EQ(history->rowTexts().size(), 3);
    EXPECT_EQ(history->footer()->text(), QStringLiteral("加载失败"));
    settleEvents();
    EXPECT_EQ(pagesAsked("/spelling/record/list"), (std::vector<int> {1, 2}));

    service().paged("/spelling/record/list", 3, 3, record);
    loadToTheEnd(history->list(), history->pager());
    EXPECT_EQ(history->rowTexts().size(), 9);
    EXPECT_EQ(pagesAsked("/spelling/record/list"), (std::vector<int> {1, 2, 2, 3}));
    EXPECT_EQ(history->footer()->text(), QStringLiteral("没有更多战绩了"));
    history->dismiss();
}

TEST_F(SpellingHomeViewTest, TheGuestSeesTheReasonAndNoMenu)
{
    // Signed out, the tab settles on its reason without any answer set up at the service. The page
    // index -1 means that neither the hall nor the room card is shown.
    waitFor(Master::logout());
    openTab();
    EXPECT_EQ(view->statusLabel()->text(), QStringLiteral("当前是单机模式，无法进行拼字"));
    EXPECT_TRUE(view->sidePanel()->isHidden());
    EXPECT_EQ(view->shownPage(), -1);
}

// Every picture of the tab loads from the resources and no label stands in for a picture with an
// emoji (which no installed font draws).
void expectPicturesDrawn(QWidget *view)
{
    // True once no visible picture is still loading. Hidden ones are neither waited for here nor
    // checked below.
    const auto loaded = [view] {
        for (const AppImage *picture : view->findChildren<AppImage *>()) {
            if (picture->isVisibleTo(view) && picture->state() == AppImage::State::loading)
                return false;
        }
        return true;
    };
    ASSERT_TRUE(waitUntil(loaded));
    int shown = 0;
    for (const AppImage *picture : view->findChildren<AppImage *>()) {
        if (!picture->isVisibleTo(view))
            continue;
        ++shown;
        EXPECT_EQ(picture->state(), AppImage::State::completed) << picture->objectName().toStdString();
    }
    // Keeps the check from passing on a view that shows no picture at all.
    EXPECT_GT(shown, 0);
    for (const QLabel *label : view->findChildren<QLabel *>()) {
        // Emoji such as U+1F512 lie beyond U+FFFF, so a QString holds them as two surrogates;
        // finding one half is enough to tell.
        for (const QChar c : label->text())
            EXPECT_FALSE(c.isSurrogate()) << label->text().toStdString();
    }
}

TEST_F(SpellingHomeViewTest, TheReasonStandsUnderThePicture)
{
    waitFor(Master::logout());
    openTab();
    EXPECT_TRUE(view->statusView()->picture()->isVisibleTo(view));
    expectPicturesDrawn(view);
}

// The notice, the balance's stone, the rooms' modes and padlocks are pictures and glyphs.
TEST_F(SpellingHomeViewTest, HallMarksAreDrawn)
{
    signIn(52);
    Json welcome = raceWelcomeJson(6);
    welcome["marquee"] = "今晚八点开赛";
    service().ok("/spelling/lobby/welcome", welcome);
    // One locked room that has not started and one open room that has, so the padlock must appear
    // on the first card and be absent from the second.
    service().ok("/spelling/lobby/rooms",
        roomsPage(Json::array({raceRoomJson(10001, true, false), raceRoomJson(10002, false, true)})));
    openTab();
    ASSERT_TRUE(waitUntil([&] { return view->hallView() && view->hallView()->cards().size() == 2; }));
    expectPicturesDrawn(view);
    const auto *notice = view->findChild<GlyphIcon *>(QStringLiteral("MarqueeNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisibleTo(view));
    EXPECT_NE(view->findChild<AppImage *>(QStringLiteral("BalanceStone")), nullptr);
    const QList<QWidget *> cards = view->hallView()->cards();
    EXPECT_NE(cards.at(0)->findChild<GlyphIcon *>(QStringLiteral("HallRoomLock")), nullptr);
    EXPECT_EQ(cards.at(1)->findChild<GlyphIcon *>(QStringLiteral("HallRoomLock")), nullptr);
    for (QWidget *card : cards) {
        const auto *mode = card->findChild<QLabel *>(QStringLiteral("HallRoomMode"));
        ASSERT_NE(mode, nullptr);
        // The mode label carries a pixmap and no text, so the mode is drawn even where a font
        // lacks the sign.
        EXPECT_TRUE(mode->text().isEmpty());
        EXPECT_FALSE(mode->pixmap().isNull());
    }
}

// Presses cards in different states and follows the locked one through its password dialog. A full
// room is refused before the password is asked for, and the dialog closes only on an answer that
// makes another try pointless.
TEST_F(SpellingHomeViewTest, HallCardsFollowTheTapRules)
{
    signIn(51);
    service().ok("/spelling/lobby/welcome", raceWelcomeJson(6));
    Json started = raceRoomJson(10003, false, true);
    // Seconds since the epoch, taken from local time. This third room is unlocked and running, and
    // its card has to offer joining midway.
    started["autoStart"] = QDateTime(QDate(2024, 5, 1), QTime(20, 5)).toSecsSinceEpoch();
    started["repeat"] = true;
    service().ok("/spelling/lobby/rooms",
        roomsPage(
            Json::array({raceRoomJson(10001, true, false, 5, 5), raceRoomJson(10002, true, true), started})));
    openTab();
    EXPECT_FALSE(view->sidePanel()->isHidden());
    ASSERT_TRUE(waitUntil([&] { return view->hallView() && view->hallView()->cards().size() == 3; }));
    EXPECT_EQ(view->shownPage(), SpellingHomeViewVm::hallPage);
    // A second page 1 would be on its way by now: it follows the first at once.
    ASSERT_TRUE(waitUntil([&] { return !view->hallView()->vm()->loading(); }));
    EXPECT_EQ(service().count("/spelling/lobby/rooms"), 1u)
        << "page 1 is asked once when the tab first shows";
    EXPECT_TRUE(view->hallView()->cardText(0).contains(QStringLiteral("5/5")));
    EXPECT_TRUE(view->hallView()->cardText(2).contains(QStringLiteral("可以中途加入")));

    // Full and locked: full wins.
    static_cast<StableBtn *>(view->hallView()->cards().at(0))->press();
    // The whole list is compared, so the full room must give exactly this one notice and no
    // password dialog.
    EXPECT_EQ(infos, QStringList {QStringLiteral("房间人数已满")});
    EXPECT_TRUE(window->window->findChildren<SpellingPasswordDialog *>().isEmpty());

    // Locked and started: the password with the midway-join warning.
    static_cast<StableBtn *>(view->hallView()->cards().at(1))->press();
    auto *password = window->openDialog<SpellingPasswordDialog>();
    ASSERT_NE(password, nullptr);
    EXPECT_FALSE(password->findChildren<QLabel *>().isEmpty());
    bool warned = false;
    for (auto *label : password->findChildren<QLabel *>())
        warned = warned || label->text().startsWith(QStringLiteral("中途加入·目标 1000字"));
    EXPECT_TRUE(warned);
    EXPECT_FALSE(password->confirmEnabled());
    // The letter and the blank are dropped on input, leaving five digits. Confirming needs six,
    // which the next key completes.
    type(password->passwordBox(), QStringLiteral("12a34 5"));
    EXPECT_EQ(password->passwordBox()->text(), QStringLiteral("12345"));
    EXPECT_FALSE(password->confirmEnabled());
    type(password->passwordBox(), QStringLiteral("6"));
    EXPECT_TRUE(password->confirmEnabled());

    // A wrong password leaves the dialog for another try; a dissolved room closes it.
    service().fail("/spelling/room/entry", 400, "房间密码不正确");
    password->onConfirm();
    ASSERT_TRUE(waitUntil([&] { return fails.contains(QStringLiteral("房间密码不正确")); }));
    // Gives a dialog that closes late the time to do so before it is checked to be open.
    settleEvents();
    EXPECT_TRUE(password->isOpen());
    service().fail("/spelling/room/entry", 400, "房间已解散");
    password->onConfirm();
    ASSERT_TRUE(waitUntil([&] { return !password || !password->isOpen(); }));
    EXPECT_TRUE(fails.contains(QStringLiteral("房间已解散")));
}

TEST_F(SpellingHomeViewTest, TheHallAsksForTheNextPageAtTheEndOfItsList)
{
    signIn(54);
    service().ok("/spelling/lobby/welcome", raceWelcomeJson(6));
    Json first = Json::array();
    // Twenty rooms are more than the hall's height holds, so page 2 is not asked for until the
    // list is scrolled.
    for (qint64 no = 10001; no <= 10020; ++no)
        first.push_back(raceRoomJson(no));
    service().ok("/spelling/lobby/rooms", Json {{"next", true}, {"data", first}});
    openTab();
    ASSERT_TRUE(waitUntil([&] { return view->hallView() && view->hallView()->cards().size() == 20; }));
    ASSERT_TRUE(waitUntil([&] { return !view->hallView()->vm()->loading(); }));
    // Replaced only after page 1 has finished loading, so that the first request cannot pick up
    // this answer. It is also the last page, which keeps the total at two requests.
    service().ok("/spelling/lobby/rooms", roomsPage(Json::array({raceRoomJson(10021)})));
    QScrollBar *bar = view->hallView()->list()->verticalScrollBar();
    // The scroll range exists only after the cards are laid out; setting the bar before that would
    // move nothing and ask for nothing.
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0; }));
    bar->setValue(bar->maximum());
    ASSERT_TRUE(waitUntil([&] { return view->hallView()->cards().size() == 21; }));
    // The request made at the end of the list must carry the next page number, not repeat page 1.
    EXPECT_EQ(service().body("/spelling/lobby/rooms")["page"], 2);
    EXPECT_EQ(service().count("/spelling/lobby/rooms"), 2u);
}

// Goes through the menu entry by entry in one session: create, search, history and rules. Each
// dialog is dismissed before the next entry is clicked.
TEST_F(SpellingHomeViewTest, MenuOpensTheLobbyDialogs)
{
    // The second argument is the membership type; it decides the limit of 30 players in the
    // placeholder below.
    signIn(52, 2);
    service().ok("/spelling/lobby/welcome", raceWelcomeJson(6));
    service().ok("/spelling/lobby/rooms", roomsPage(Json::array()));
    openTab();
    ASSERT_TRUE(waitUntil([&] {
        return view->hallView()
            && view->hallView()->emptyLabel()->text().contains(QStringLiteral("暂无拼字房间"));
    }));

    view->menu(QStringLiteral("创建房间"))->click();
    auto *create = window->openDialog<SpellingCreateDialog>();
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(
        create->maxPlayerBox()->field()->placeholderText(), QStringLiteral("您是高级会员，最大人数30人"));
    EXPECT_FALSE(create->confirmEnabled());
    // Filled fields are enough to enable the button; the ranges are checked on confirming. Both
    // values are bad, 31 being above the limit of 30, and the notice about the word count is the
    // one shown last.
    type(create->conditionBox(), QStringLiteral("499"));
    type(create->maxPlayerBox(), QStringLiteral("31"));
    EXPECT_TRUE(create->confirmEnabled());
    create->onConfirm();
    EXPECT_EQ(infos.last(), QStringLiteral("请输入正确的字数范围！"));
    create->timeButton()->press();
    EXPECT_EQ(create->conditionBox()->field()->placeholderText(), QStringLiteral("30~1440分钟"));
    EXPECT_FALSE(create->timeButton()->hasAction()) << "the selected type takes no press";
    // Without an automatic start time the tick is taken back at once and the reason is shown.
    create->repeatBox()->click();
    EXPECT_FALSE(create->repeatBox()->isChecked());
    EXPECT_EQ(infos.last(), QStringLiteral("需要设置自动开赛定时，才能开启循环模式"));
    create->dismiss();

    view->menu(QStringLiteral("搜索房间"))->click();
    auto *search = window->openDialog<SpellingSearchDialog>();
    ASSERT_NE(search, nullptr);
    // Five digits with a leading zero are not a room number, while 12345 below is accepted.
    type(search->roomNoBox(), QStringLiteral("01234"));
    EXPECT_FALSE(search->confirmEnabled());
    // Typing adds to the field, so the refused number has to go first.
    search->roomNoBox()->field()->clear();
    type(search->roomNoBox(), QStringLiteral("12345"));
    EXPECT_TRUE(search->confirmEnabled());
    service().fail("/spelling/lobby/search", 404, "房间不存在");
    search->onConfirm();
    ASSERT_TRUE(waitUntil([&] { return fails.contains(QStringLiteral("房间不存在")); }));
    settleEvents();
    EXPECT_TRUE(search->isOpen()) << "a failed search leaves the dialog open";
    search->dismiss();

    service().ok("/spelling/record/list",
        Json {{"next", false},
            {"data",
                Json::array({Json {{"id", 1}, {"roomNo", 12345}, {"play", 1}, {"condition", "1000"},
                    {"waiver", false}, {"victory", true}, {"rank", "第1名"}, {"words", 1200},
                    {"startAt", QDateTime(QDate(2023, 5, 1), QTime(20, 30)).toSecsSinceEpoch()}}})}});
    view->menu(QStringLiteral("历史战绩"))->click();
    auto *history = window->openDialog<SpellingHistoryDialog>();
    ASSERT_NE(history, nullptr);
    ASSERT_TRUE(waitUntil([&] { return history->rowTexts().size() == 1; }));
    // One row reads result, mode, words written against the target, start time and rank. The time
    // comes from local seconds and so matches in any time zone.
    EXPECT_EQ(history->rowTexts().at(0), QStringLiteral("胜 字数赛 1200字/1000字 2023-05-01 20:30 第1名"));
    EXPECT_EQ(history->footer()->text(), QStringLiteral("没有更多战绩了"));
    // Pulled down at the top, it starts over from page 1.
    const size_t asked = service().count("/spelling/record/list");
    // Three moves of 50 pixels pull the list 150 down; lifting the finger then starts the refresh.
    // The state is read at once, before the event loop can deliver the answer.
    for (int i = 0; i < 3; ++i)
        touchpad(history->list()->viewport(), 50, Qt::ScrollUpdate);
    touchpad(history->list()->viewport(), 0, Qt::ScrollEnd);
    EXPECT_EQ(history->list()->state(), PullRefreshArea::State::refreshing);
    ASSERT_TRUE(waitUntil([&] {
        return service().count("/spelling/record/list") == asked + 1
            && history->list()->state() != PullRefreshArea::State::refreshing;
    }));
    EXPECT_EQ(service().body("/spelling/record/list")["page"], 1);
    // The refreshed page replaces the old row; had it been appended there would be two.
    EXPECT_EQ(history->rowTexts().size(), 1);
    history->dismiss();

    // The rules request stays unanswered, so the dialog has to show its fixed text, with x% in
    // place of a number, and no table rows.
    service().never("/spelling/rule");
    view->menu(QStringLiteral("规则说明"))->click();
    auto *rules = window->openDialog<SpellingRuleDialog>();
    ASSERT_NE(rules, nullptr);
    EXPECT_TRUE(rules->otherText()->text().contains(QStringLiteral("若目标完成进度不超过x%")));
    EXPECT_TRUE(rules->lingRowTexts().isEmpty());
    rules->dismiss();
    // The rules still asked for are let go here, so that their failure is heard by this test and not
    // by the next one.
    const qsizetype failed = fails.size();
    // Resetting the service ends the waiting request with a failure. The count was taken just
    // before, so the wait sees exactly that the list has grown.
    service().reset();
    ASSERT_TRUE(waitUntil([&] { return fails.size() > failed; }));
}

TEST_F(SpellingHomeViewTest, ARoomOnAnotherDeviceShowsItsCardAndBlocksCreation)
{
    signIn(53);
    // The account's room is held by another device, so the tab opens on the room card instead of
    // the hall and offers to switch to this one.
    Json welcome = raceWelcomeJson(6, raceHasRoomJson(22222));
    welcome["marquee"] = "今晚八点拼字大赛";
    service().ok("/spelling/lobby/welcome", welcome);
    openTab();
    EXPECT_EQ(view->shownPage(), SpellingHomeViewVm::inRoomPage);
    EXPECT_FALSE(view->marqueeStrip()->isHidden());
    // The announcement runs by itself; a tap shows it whole.
    EXPECT_EQ(view->marqueeText()->text(), QStringLiteral("今晚八点拼字大赛"));
    // The text moves on a timer, so the test waits until it has left its starting position.
    ASSERT_TRUE(waitUntil([&] { return view->marqueeText()->offset() > 0; }));
    QTest::mouseClick(view->marqueeText(), Qt::LeftButton);
    auto *notice = window->openDialog<PromptDialog>();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->titleLabel()->text(), QStringLiteral("拼字公告"));
    EXPECT_EQ(notice->contentLabel()->text(), QStringLiteral("今晚八点拼字大赛"));
    notice->onConfirm();
    const QString card = view->inRoomView()->shownText();
    EXPECT_TRUE(card.contains(QStringLiteral("在线：书房电脑"))) << card.toStdString();
    EXPECT_TRUE(card.contains(QStringLiteral("No.22222")));
    EXPECT_TRUE(card.contains(QStringLiteral("目标：1000字")));
    EXPECT_TRUE(card.contains(QStringLiteral("您已在拼字房间内，无法查看拼字大厅")));
    EXPECT_EQ(view->inRoomView()->enterButton()->text(), QStringLiteral("切换本机拼字"));

    view->menu(QStringLiteral("创建房间"))->click();
    EXPECT_EQ(infos, QStringList {QStringLiteral("您已在拼字房间内")});
    // A dialog opened late would appear by now, so the check below proves that creation was
    // stopped and not just delayed.
    settleEvents();
    EXPECT_TRUE(window->window->findChildren<SpellingCreateDialog *>().isEmpty());
    view->menu(QStringLiteral("刷新列表"))->click();
    // Refreshing is answered with a notice as well, the second in the list after the one for
    // creation.
    EXPECT_EQ(infos.size(), 2);
}

// The room's name and intro from the service are shown as they are, each on its one line.
TEST_F(SpellingHomeViewTest, HostileRoomTextsKeepTheirLinesAndShowAsTheyAre)
{
    signIn(54);
    // Markup that would enlarge the line if it were read as rich text. The intro adds an image tag
    // and 10'000 characters, enough to wrap over many lines if it were not cut.
    const QString name = QStringLiteral("<span style=\"font-size:72px\">晚风</span>");
    const QString intro
        = QStringLiteral("<img src=\"x.png\" height=\"300\">") + QString(10'000, QChar(0x5B57));
    Json room = raceHasRoomJson(22223);
    room["name"] = name.toStdString();
    room["intro"] = intro.toStdString();
    service().ok("/spelling/lobby/welcome", raceWelcomeJson(6, room));
    openTab();
    ASSERT_EQ(view->shownPage(), SpellingHomeViewVm::inRoomPage);
    // A short plain label as the measure: neither hostile text may be taller than this one line.
    std::unique_ptr<QLabel> reference(HallParts::text(QStringLiteral("晚风"), 22, std::nullopt, true));
    const auto labels = view->inRoomView()->findChildren<QLabel *>();
    const auto shown = [&](const QString &text) -> QLabel * {
        for (QLabel *label : labels) {
            // Compares the first eight characters because the label may hold a shortened text.
            // They are enough to tell the two apart: one begins with a span tag, the other with an
            // img tag.
            if (label->text().startsWith(text.left(8)))
                return label;
        }
        return nullptr;
    };
    for (const QString &text : {name, intro}) {
        SCOPED_TRACE(text.left(20).toStdString());
        QLabel *label = shown(text);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_LE(label->sizeHint().height(), reference->sizeHint().height());
        // Shows that the long intro is cut in the text itself and not merely clipped when drawn;
        // the name is short enough to pass whole.
        EXPECT_LT(label->text().size(), 100);
    }
}

} // namespace
