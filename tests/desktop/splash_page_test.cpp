#include "pages/splash_page.h"
#include "testkit/temp_home.h"
#include "tool/storage/local_file_storage.h"
#include "widget/scaffold/window_caption.h"

#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class SplashPageTest : public TempHomeTest
{
};

} // namespace

// A start that fails on the splash page (a damaged database, a full disk) leaves a window that
// still says what happened and can be closed, not a blank frameless one.
TEST_F(SplashPageTest, FailureKeepsTheCaptionTheMessageAndWhereTheLogIs)
{
    storage().setFolders(path(QStringLiteral("data")), path(QStringLiteral("cache")), std::nullopt);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    auto *layout = new QVBoxLayout(&window);
    auto *page = new SplashPage(&window);
    layout->addWidget(page);
    window.resize(800, 600);
    window.show();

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
