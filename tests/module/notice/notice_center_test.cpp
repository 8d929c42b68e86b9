/*
 * Checks how NoticeCenter keeps the unread count and turns notice board entries into dialogs. The
 * fixture hands it callbacks for the API client, the connection state, the two kinds of dialog and
 * the opening of links, and keeps the dialogs and links that come through them. A test scripts the
 * loopback server's JSON, runs a refresh, waits with shown() for the dialogs, presses a button and
 * waits with answeredBy() before it looks at the opened links. The count is also kept in the
 * key-value store under NoticeCnt, which is made ready before the centre is built.
 */
#include "data/api/api_fixture.h"
#include "module/notice/notice_center.h"
#include "tool/storage/local_value_storage.h"
#include "widget/button/stable_btn.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/window_fixture.h"

#include <QLabel>
#include <QSignalSpy>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// The notice centre against a loopback notice service, showing the program's real dialogs; the
// test presses their buttons or closes them.
class NoticeCenterTest : public ApiFixture
{
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        waitFor(kv().preInit(path(QStringLiteral("data"))));
        // A window with a root navigator and the overlay, where the dialogs open.
        _window = std::make_unique<TestWindow>();
        NoticeCenter::Services services;
        services.api = [this]() -> AppApi & {
            // Counted so that a test can tell a start that never asked for the service from one
            // whose request merely did not arrive.
            ++apiCalls;
            return client().app();
        };
        // Reads the flag at each call, so a test can go offline after the centre was built.
        services.isConnected = [this]() -> QCoro::Task<bool> { co_return connected; };
        services.showPrompt = [this](QString title, QString content, QString btn, bool dismissible) {
            auto *dialog = new PromptDialog({title, content}, btn, dismissible);
            // Listed before it is shown, so the index in the list follows the order in which the
            // centre asked for dialogs.
            dialogs << dialog;
            return showOf(dialog, &answered);
        };
        services.showConfirm
            = [this](QString title, QString content, QString cancel, QString confirm, bool dismissible) {
                  StandardDialogOptions options;
                  options.btnCancel = cancel;
                  options.btnConfirm = confirm;
                  options.barrierDismissible = dismissible;
                  auto *dialog = new ConfirmDialog({title, content}, options);
                  dialogs << dialog;
                  return showOf(dialog, &answered);
              };
        services.openLink = [this](const QString &link) { opened << link; };
        center = std::make_unique<NoticeCenter>(services);
        // The test that fetches a notice list relies on this link: it never tells the centre about
        // the fetch itself.
        center->watch(client().app());
    }
    void TearDown() override
    {
        // The centre goes first, because its callbacks point into this fixture and its dialogs
        // opened in the window. Count writes still under way are then waited for before the base
        // fixture is torn down.
        center.reset();
        _window.reset();
        waitFor(kv().waitForWrites());
        ApiFixture::TearDown();
    }

    // The dialog's answer, noted just before the notice centre takes it (and opens its link, or not)
    // in the same turn.
    static QCoro::Task<std::optional<bool>> showOf(ConfirmDialog *dialog, QList<ConfirmDialog *> *answered)
    {
        // The answer has three values: an invalid variant becomes nullopt, a dialog closed without
        // a choice, and stays distinct from an answered false.
        const QVariant result = co_await dialog->show();
        answered->append(dialog);
        co_return result.isValid() ? std::optional<bool>(result.toBool()) : std::nullopt;
    }

    void answerBoard(const std::string &entries)
    {
        // The entries are pasted in as raw JSON, so the caller supplies the brackets of the array.
        server.answerJson("/primary/notice/board", R"({"code":200,"desc":"成功","data":)" + entries + "}");
    }
    static std::string entry(int id, const std::string &scope, const std::string &extra)
    {
        Json item = {{"id", id}, {"scope", scope}, {"image", ""}, {"link", ""}};
        // The extra part is JSON text held in a string, not a nested object. So "not json" still
        // gives a readable entry whose extra alone cannot be parsed, and an empty text leaves the
        // key out.
        if (!extra.empty())
            item["extra"] = extra;
        return item.dump();
    }
    // The dialogs shown so far are open and ready for the author.
    bool shown(qsizetype count)
    {
        // The number must match exactly, so one dialog too many fails as well. A dialog that has
        // closed no longer counts as open, so this has to be called before the first one is
        // answered.
        return waitUntil([&] {
            return dialogs.size() == count
                && std::all_of(dialogs.begin(), dialogs.end(),
                    [](const ConfirmDialog *dialog) { return dialog->isOpen() && dialog->isReady(); });
        });
    }
    // The notice centre has taken the answers of this many dialogs.
    bool answeredBy(qsizetype count)
    {
        return waitUntil([&] { return answered.size() == count; });
    }

    std::unique_ptr<NoticeCenter> center;
    bool connected = true;
    QList<ConfirmDialog *> dialogs;
    QList<ConfirmDialog *> answered;
    QStringList opened;
    int apiCalls = 0;

private:
    std::unique_ptr<TestWindow> _window;
};

TEST_F(NoticeCenterTest, CountsAreSavedAndSentOnlyWhenTheyChange)
{
    QSignalSpy sent(center.get(), &NoticeCenter::countChanged);
    // The count is already 0, so cleaning it is no change and sends nothing.
    center->clean();
    EXPECT_EQ(sent.count(), 0);
    waitFor(kv().setInt(QStringLiteral("NoticeCnt"), 2));
    // Built after 2 was stored, this centre starts from that number; receiving 3 adds to it, and
    // the one signal carries the total, 2 + 3 = 5. Its empty services are enough because no step
    // here fetches or shows anything.
    NoticeCenter fresh(NoticeCenter::Services {});
    QSignalSpy freshSent(&fresh, &NoticeCenter::countChanged);
    fresh.receiveNoticeCnt(3);
    EXPECT_EQ(freshSent.count(), 1);
    EXPECT_EQ(freshSent.at(0).at(0).toInt(), 5);
    EXPECT_EQ(kv().readInt(QStringLiteral("NoticeCnt"), 0), 5);
}

struct ProfileCase
{
    const char *name;
    std::string data;
    int expected;
    int sends;
};

TEST_F(NoticeCenterTest, RefreshTakesAnIntegerCountThatDiffers)
{
    // The cases share one centre and build on each other. The first takes the count from 0 to 7,
    // the next six must leave it at 7 without a signal, and the last takes it from 7 to 0, so
    // their order matters.
    const std::vector<ProfileCase> cases = {
        {"NewCount", R"({"count":7})", 7, 1},
        {"SameCount", R"({"count":7})", 7, 0},
        {"NoCount", R"({"other":1})", 7, 0},
        {"EmptyCount", R"({"count":null})", 7, 0},
        {"TextCount", R"({"count":"9"})", 7, 0},
        {"NegativeCount", R"({"count":-3})", 7, 0},
        {"NotAnObject", R"([1,2])", 7, 0},
        {"Zero", R"({"count":0})", 0, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.answerJson("/primary/notice/profile", R"({"code":200,"desc":"成功","data":)" + c.data + "}");
        // A new spy for each case counts only the signals of that case.
        QSignalSpy sent(center.get(), &NoticeCenter::countChanged);
        waitFor(center->refresh());
        EXPECT_EQ(center->count(), c.expected);
        EXPECT_EQ(sent.count(), c.sends);
    }
    // A failing service is logged and changes nothing.
    server.answerJson("/primary/notice/profile", R"({"code":500,"desc":"服务器错误"})");
    waitFor(center->refresh());
    EXPECT_EQ(center->count(), 0);
    // Offline: nothing is fetched.
    connected = false;
    const size_t asked = server.count("/primary/notice/profile");
    waitFor(center->refresh());
    EXPECT_EQ(server.count("/primary/notice/profile"), asked);
}

// Nothing here calls clean(): the successful fetch alone takes the count from 4 to 0, with a
// single signal.
TEST_F(NoticeCenterTest, FetchingTheNoticeListCleansTheCount)
{
    center->receiveNoticeCnt(4);
    server.answerJson("/primary/notice/list",
        R"({"code":200,"desc":"成功","data":{"next":false,"data":[{"title":"t","content":"c","time":1}]}})");
    QSignalSpy sent(center.get(), &NoticeCenter::countChanged);
    waitFor(client().app().getNoticeList(1, QStringLiteral("system")));
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent.at(0).at(0).toInt(), 0);
    EXPECT_EQ(center->count(), 0);
}

// A notice list whose entries miss a field fails the fetch; the unread count stays as it was.
TEST_F(NoticeCenterTest, ANoticeListWithMissingFieldsKeepsTheCount)
{
    center->receiveNoticeCnt(4);
    QSignalSpy sent(center.get(), &NoticeCenter::countChanged);
    // In turn: no time, no title, a null entry, and an object where the array belongs. Each answer
    // carries code 200, so the failure comes from reading the data and not from the service's
    // status.
    for (const char *data : {R"({"next":false,"data":[{"title":"t","content":"c"}]})",
             R"({"next":false,"data":[{"content":"c","time":1}]})", R"({"next":false,"data":[null]})",
             R"({"next":false,"data":{"title":"t"}})"}) {
        server.answerJson(
            "/primary/notice/list", std::string(R"({"code":200,"desc":"成功","data":)") + data + "}");
        EXPECT_ANY_THROW(waitFor(client().app().getNoticeList(1, QStringLiteral("system")))) << data;
    }
    EXPECT_EQ(sent.count(), 0);
    EXPECT_EQ(center->count(), 4);
}

TEST_F(NoticeCenterTest, APromptOpensItsLinkOnlyThroughItsButton)
{
    const std::string withLink
        = R"({"title":"活动","content":"新活动上线","btnLink":"zerapond://web?url=x"})";
    answerBoard("[" + entry(1, "prompt", withLink) + "," + entry(2, "prompt", withLink) + "]");
    waitFor(center->refreshNoticeBoard());
    ASSERT_TRUE(shown(2));
    // The entry names no button text, so this is the default; nor does it say whether it may be
    // dismissed, and the barrier still closes it.
    EXPECT_EQ(dialogs.at(0)->confirmButton()->text(), QStringLiteral("确定"));
    EXPECT_EQ(dialogs.at(0)->cancelButton(), nullptr);
    dialogs.at(0)->requestDismissFromBarrier();
    // Without this wait the check for no opened link would pass simply because the answer had not
    // reached the centre yet.
    ASSERT_TRUE(answeredBy(1));
    EXPECT_TRUE(opened.isEmpty());
    dialogs.at(1)->confirmButton()->press();
    ASSERT_TRUE(answeredBy(2));
    EXPECT_EQ(opened, QStringList {QStringLiteral("zerapond://web?url=x")});
}

// The entry carries only btnConfirmLink, and it is the cancel button that opens it; the confirm
// button opens nothing. Pairing each link with the button of the same name would break this test.
TEST_F(NoticeCenterTest, AConfirmOpensTheCrossedLinks)
{
    const std::string onlyConfirmLink
        = R"({"title":"通知","content":"内容","btnConfirmLink":"zerapond://b"})";
    answerBoard(
        "[" + entry(1, "confirm", onlyConfirmLink) + "," + entry(2, "confirm", onlyConfirmLink) + "]");
    waitFor(center->refreshNoticeBoard());
    ASSERT_TRUE(shown(2));
    dialogs.at(0)->confirmButton()->press();
    ASSERT_TRUE(answeredBy(1));
    EXPECT_TRUE(opened.isEmpty());
    dialogs.at(1)->cancelButton()->press();
    ASSERT_TRUE(answeredBy(2));
    EXPECT_EQ(opened, QStringList {QStringLiteral("zerapond://b")});
}

TEST_F(NoticeCenterTest, BrokenAndForeignEntriesShowNothingAndTheRestGoOn)
{
    // Entries 2, 3 and 4 have no title, an unreadable extra and a numeric title. Entries 1 and 5
    // have scopes that show nothing here, and 6 goes to the home hook. Only 7 makes a dialog, and
    // as it comes last it proves that the bad ones did not stop the loop.
    QList<qint64> home;
    center->setHomeNoticeHook([&home](const NoticeBoardDto &entry) { home << entry.id; });
    answerBoard("[" + entry(1, "mineTop", "") + "," + entry(2, "prompt", R"({"content":"无标题"})") + ","
        + entry(3, "prompt", "not json") + "," + entry(4, "prompt", R"({"title":1,"content":"x"})") + ","
        + entry(5, "somethingNew", "") + "," + entry(6, "homepage", "") + ","
        + entry(7, "prompt", R"({"title":"好","content":"最后一条","barrierDismissible":false})") + "]");
    waitFor(center->refreshNoticeBoard());
    ASSERT_TRUE(shown(1));
    EXPECT_EQ(dialogs.at(0)->titleLabel()->text(), QStringLiteral("好"));
    // An entry that may not be dismissed has no close button either, which leaves the confirm
    // button as the way out.
    EXPECT_EQ(dialogs.at(0)->closeButton(), nullptr);
    EXPECT_EQ(home, QList<qint64> {6});
    dialogs.at(0)->confirmButton()->press();
    ASSERT_TRUE(answeredBy(1));

    // Entries are shown as they are read, in the same turn: a dialog would be made by now.
    center->showNoticeBoard({NoticeBoardDto {9, QStringLiteral("mineTop"), {}, {}, std::nullopt}});
    EXPECT_EQ(dialogs.size(), 1);
}

TEST_F(NoticeCenterTest, AFailedBoardFetchFailsAndShowsNothing)
{
    // The only entry has an id and nothing else, so reading it fails the whole fetch instead of
    // showing part of a board.
    server.answerJson("/primary/notice/board", R"({"code":200,"desc":"成功","data":[{"id":1}]})");
    EXPECT_ANY_THROW(waitFor(center->refreshNoticeBoard()));
    EXPECT_TRUE(dialogs.isEmpty());
    connected = false;
    const int asked = apiCalls;
    waitFor(center->onMasterStartup());
    // A fetch would have asked for the service as it started.
    EXPECT_EQ(apiCalls, asked);
    // The one request is the failed fetch above; the offline start added none.
    EXPECT_EQ(server.count("/primary/notice/board"), 1u);
}

} // namespace
