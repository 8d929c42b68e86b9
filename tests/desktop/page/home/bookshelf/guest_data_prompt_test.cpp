/*
 * Checks the question the shelf asks after a sign-in when the guest store still holds books. SetUp
 * puts one book into the guest store and one into the account's, starts the shelf and sends the
 * sign-in event; the tests then accept or refuse the move. Both answers end with oldDb() being
 * null, which the tests use as the sign that the work is finished, before they look at the
 * account's books and the guest's file.
 */
#include "desktop/page/home/bookshelf/bookshelf_home_page.h"
#include "desktop/page/home/bookshelf/bookshelf_route_view.h"
#include "module/write/sync/work/writer_sync.h"
#include "shelf_fixture.h"
#include "tool/event/event_bus.h"
#include "tool/event/events.h"
#include "widget/button/stable_btn.h"
#include "widget/dialog/confirm_dialog.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

// A sign-in from the guest that kept the guest's books: the shelf asks whether to move them.
class GuestDataPromptTest : public ShelfFixture
{
protected:
    void SetUp() override
    {
        ShelfFixture::SetUp();
        // Account 0 is the guest, so the next book lands in the guest's database. Switching back
        // afterwards keeps that database open as oldDb().
        switchTo(0, uid);
        newBook(QStringLiteral("单机的书"));
        switchTo(uid, 0);
        ASSERT_NE(WriterDatabaseUi::oldDb(), nullptr);
        newBook(QStringLiteral("账号的书"));
        route = new BookshelfRouteView(window->window);
        route->setGeometry(window->window->rect());
        route->show();
        route->start();
        settle();
        // Sent once the shelf has started and settled, so that it is already there to receive it.
        EventBus::instance().send(EventMasterStatus(true));
    }

    void TearDown() override
    {
        // The view sits in the fixture's window, so it goes before the base class tears down.
        delete route;
        ShelfFixture::TearDown();
    }

    // Switches the database and then resets the sync state on the worker, so both refer to the
    // same account.
    void switchTo(qint64 account, qint64 previous)
    {
        WriterDatabaseUi::masterSwitch(account, previous);
        onWorker<void>([account]() -> QCoro::Task<> {
            WriterSync::instance().reset(account);
            co_return;
        });
    }

    ConfirmDialog *prompt() const
    {
        for (ConfirmDialog *dialog : window->window->findChildren<ConfirmDialog *>()) {
            if (dialog->isOpen() && dialog->titleLabel()->text() == QStringLiteral("发现单机数据"))
                return dialog;
        }
        return nullptr;
    }

    QStringList accountBooks()
    {
        QStringList names;
        auto statement = db().prepare(QStringLiteral("SELECT `name` FROM `book` ORDER BY `name`"));
        while (statement.step())
            names << statement.columnText(0);
        return names;
    }

    // Hides the inherited member of this name; the tests here use the view made in SetUp.
    BookshelfRouteView *route = nullptr;
};

TEST_F(GuestDataPromptTest, AcceptedMoveBringsTheGuestBooksIntoTheAccount)
{
    ASSERT_TRUE(waitUntil([&] { return prompt() != nullptr; }));
    EXPECT_EQ(
        prompt()->contentLabel()->text(), QStringLiteral("单机模式存在书籍数据，是否将其迁移到当前账号？"));
    prompt()->confirmButton()->press();
    ASSERT_TRUE(waitUntil([&] { return WriterDatabaseUi::oldDb() == nullptr; }));
    EXPECT_EQ(accountBooks(), QStringList({QStringLiteral("单机的书"), QStringLiteral("账号的书")}));
    // After a completed move the guest's file is gone, so the question has no reason to come up
    // again.
    EXPECT_FALSE(QFile::exists(WriterDatabaseUi::pathFor(dataDir, 0)));
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(u' ').toStdString();
}

TEST_F(GuestDataPromptTest, RefusedMoveLeavesTheGuestBooksApart)
{
    ASSERT_TRUE(waitUntil([&] { return prompt() != nullptr; }));
    prompt()->cancelButton()->press();
    ASSERT_TRUE(waitUntil([&] { return WriterDatabaseUi::oldDb() == nullptr; }));
    EXPECT_EQ(accountBooks(), QStringList({QStringLiteral("账号的书")}));
    EXPECT_TRUE(QFile::exists(WriterDatabaseUi::pathFor(dataDir, 0)));
}

} // namespace
