#include "lifecycle/desktop_app_lifecycle.h"
#include "pages/splash_page.h"
#include "testkit/services/inert_hooks.h"
#include "testkit/temp_home.h"
#include "testkit/wait.h"
#include "tool/app/app_services.h"
#include "tool/storage/local_file_storage.h"
#include "util/app_exception.h"
#include "widget/scaffold/window_caption.h"

#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The splash page alone in a frameless window, as the window container shows it.
class SplashPageTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        storage().setFolders(path(QStringLiteral("data")), path(QStringLiteral("cache")), std::nullopt);
        testkit::fillInert(AppServices::instance());
        auto *layout = new QVBoxLayout(&window);
        page = new SplashPage(&window);
        layout->addWidget(page);
        window.resize(800, 600);
        window.show();
    }
    void TearDown() override { AppServices::instance().clear(); }

    QWidget window {nullptr, Qt::Window | Qt::FramelessWindowHint};
    SplashPage *page = nullptr;
};

} // namespace

// A start that fails on the splash page (a damaged database, a full disk) leaves a window that
// still says what happened and can be closed, not a blank frameless one.
TEST_F(SplashPageTest, FailureKeepsTheCaptionTheMessageAndWhereTheLogIs)
{
    page->showFailure(QStringLiteral("数据库文件只读，无法写入"));
    auto *text = page->findChild<QLabel *>(QStringLiteral("failureText"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isVisible());
    EXPECT_TRUE(text->text().contains(QStringLiteral("数据库文件只读，无法写入")));
    EXPECT_TRUE(text->text().contains(QStringLiteral("日志文件：")));
    EXPECT_TRUE(text->text().contains(QDir::toNativeSeparators(path(QStringLiteral("data/log")))))
        << text->text().toStdString();

    auto *caption = page->findChild<WindowCaption *>();
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(caption->closeButton(), nullptr);
    EXPECT_TRUE(caption->isVisible());
    emit caption->closeButton()->clicked();
    EXPECT_FALSE(window.isVisible());
}

// The same, reached the way a real start reaches it: a start-up step fails (here the writer
// database, as with a read-only file) and the splash page puts the failure on screen by itself.
TEST_F(SplashPageTest, FailingStartUpStepEndsOnTheFailureScreen)
{
    AppServices::instance().writerDatabaseInit = []() -> QCoro::Task<> {
        throw AppException(QStringLiteral("数据库文件只读，无法写入"));
        co_return;
    };
    DesktopAppLifecycle lifecycle; // leaves the process-wide slot when it goes
    setAppLifecycle(&lifecycle);
    page->start(); // as the navigator does when the route opens

    QLabel *text = nullptr;
    waitUntil([&] { return (text = page->findChild<QLabel *>(QStringLiteral("failureText"))) != nullptr; });
    ASSERT_NE(text, nullptr) << "no failure screen after the failed start";
    EXPECT_TRUE(text->isVisible());
    EXPECT_TRUE(text->text().contains(QStringLiteral("数据库文件只读，无法写入")))
        << text->text().toStdString();
    EXPECT_NE(page->findChild<WindowCaption *>(), nullptr);
}
