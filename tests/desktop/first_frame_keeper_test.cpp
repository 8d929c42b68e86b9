#include "desktop/platform/first_frame/first_frame_file.h"
#include "desktop/tool/window/window_size.h"
#include "testkit/temp_home.h"
#include "testkit/wait.h"
#include "tool/event/events.h"
#include "tool/storage/local_value_storage.h"
#include "window/first_frame_keeper.h"

#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWidget>

#include <filesystem>

#include <gtest/gtest.h>

namespace {

class FirstFrameKeeperTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        waitFor(kv().preInit(home()));
        window.setStyleSheet(QStringLiteral("background: #2a6f97; color: #fefae0;"));
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel(QStringLiteral("墨岚创作 — 书架")));
        available = window.screen()->availableGeometry();
        next = WindowSizes::place(
            WindowSizes::loadWindowSize(), WindowSizes::getMinimumSize().toSize(), available);
        window.resize(next.size());
        window.show();
        file = path(QStringLiteral("cache/Zerapond/first_frame.bin"));
    }

    // Takes the picture and waits for its write.
    bool takeAndWait(FirstFrameKeeper &keeper)
    {
        QSignalSpy kept(&keeper, &FirstFrameKeeper::pictureKept);
        keeper.take();
        EXPECT_TRUE(kept.wait(60000));
        return !kept.isEmpty() && kept.first().first().toBool();
    }

    QWidget window;
    QRect available;
    QRect next;
    QString file;
};

TEST_F(FirstFrameKeeperTest, keepsTheWindowsPixelsWhereTheNextStartOpensIt)
{
    FirstFrameKeeper keeper(&window, nullptr, file);
    ASSERT_TRUE(takeAndWait(keeper));

    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    const auto view
        = FirstFrameFile::parse(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
    ASSERT_TRUE(view);
    FirstFrameFile::Header expected;
    expected.width = uint32_t(next.width());
    expected.height = uint32_t(next.height());
    expected.x = next.x();
    expected.y = next.y();
    expected.rootWidth = uint32_t(window.screen()->virtualSize().width());
    expected.rootHeight = uint32_t(window.screen()->virtualSize().height());
    EXPECT_EQ(view->header, expected);
    const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage kept(view->pixels, int(view->header.width), int(view->header.height), QImage::Format_RGB32);
    EXPECT_TRUE(kept == shown) << "the kept pixels are not the window's";
    // What the window showed is no other user's to read.
    EXPECT_EQ(std::filesystem::status(file.toStdString()).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(FirstFrameKeeperTest, aWindowTheNextStartOpensAtAnotherSizeRemovesTheKeptPicture)
{
    FirstFrameKeeper keeper(&window, nullptr, file);
    ASSERT_TRUE(takeAndWait(keeper));
    ASSERT_TRUE(QFile::exists(file));

    window.resize(next.size() - QSize(40, 30));
    EXPECT_FALSE(takeAndWait(keeper));
    EXPECT_FALSE(QFile::exists(file)) << "a picture of another size than the next window stayed";
}

// The next start may be another account's: the last one's home page is not kept past a login or logout.
TEST_F(FirstFrameKeeperTest, aLoginOrLogoutRemovesTheKeptPictureAtOnce)
{
    FirstFrameKeeper keeper(&window, nullptr, file);
    ASSERT_TRUE(takeAndWait(keeper));
    ASSERT_TRUE(QFile::exists(file));

    QSignalSpy kept(&keeper, &FirstFrameKeeper::pictureKept);
    EventBus::instance().send(EventMasterStatus());
    ASSERT_TRUE(kept.wait(60000));
    EXPECT_FALSE(kept.first().first().toBool());
    EXPECT_FALSE(QFile::exists(file)) << "the last account's home page stayed for the next start";
}

TEST_F(FirstFrameKeeperTest, theHomePageComingOnTopKeepsAPictureOnceItHasStayed)
{
    FirstFrameKeeper keeper(&window, nullptr, file);
    QSignalSpy kept(&keeper, &FirstFrameKeeper::pictureKept);
    keeper.pageShown(QStringLiteral("/write"));
    keeper.pageShown(QStringLiteral("/home"));
    ASSERT_TRUE(kept.wait(60000));
    EXPECT_TRUE(kept.first().first().toBool());
    EXPECT_TRUE(QFile::exists(file));
}

} // namespace
