/*
 * Tests picking and cropping a picture, from the check of the file to the JPEG that is written.
 * Most of it works on the view model alone: loaded() parses a source, cropImage() writes the
 * cut-out into an output folder, and a settable clock decides the file name. One test runs the
 * whole page in a navigator and reads the answer from the goTo() call that opened it, and the last
 * one checks the frame's geometry without a page.
 */
#include "desktop/page/home/bookshelf/image_crop_page.h"
#include "desktop/page/home/bookshelf/image_cropper.h"
#include "shelf_fixture.h"
#include "util/app_exception.h"
#include "widget/button/stable_btn.h"
#include "widget/route/navigator_view.h"
#include "widget/route/page_table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

class ImageCropPageTest : public ShelfFixture
{
protected:
    // A photo-like picture (a gradient with detail, so JPEG quality shows in the size).
    QString picture(const QString &name, QSize size, const char *format = "png")
    {
        // Computed from the coordinates, so the same size gives the same picture in each run. The
        // uneven channels keep it from compressing to almost nothing, which the size comparison
        // needs.
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, qRgb((x * 7 + y) % 256, (y * 5) % 256, (x * y) % 256));
        }
        const QString file = path(name);
        EXPECT_TRUE(image.save(file, format));
        return file;
    }

    std::unique_ptr<ImageCropPageVm> loaded(const ImageCropPageData &data)
    {
        // The model keeps to the fixture's clock, so a test can set the second that goes into a
        // file name.
        auto vm = std::make_unique<ImageCropPageVm>(data, &clock);
        waitFor(vm->parseImageData());
        return vm;
    }
};

TEST_F(ImageCropPageTest, APickedFileIsCheckedBeforeItIsShown)
{
    const QString text = path("notes.png");
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("这不是图片");
    }
    const QString huge = path("huge.jpg");
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Growing an empty file sets its size without writing content. One byte over the limit is
        // enough, and the size message shows that this check comes before the format is looked at.
        ASSERT_TRUE(file.resize(ImageCropPageVm::maxFileBytes + 1));
    }
    struct Case
    {
        const char *name;
        QString file;
        QString message;
    };
    // An empty message stands for an accepted picture. The 8001 pixel width is one above the
    // limit, while the height of 2 keeps the file small.
    const Case cases[] = {
        {"a picture", picture("ok.png", QSize(300, 400)), QString()},
        {"a text file named .png", text, QStringLiteral("无法识别的图片格式")},
        {"a file over 20 MB", huge, QStringLiteral("图片过大，请选择20MB以内的图片")},
        {"a picture wider than 8000", picture("wide.png", QSize(8001, 2)),
            QStringLiteral("图片尺寸过大，请选择边长8000像素以内的图片")},
        {"a missing file", path("gone.png"), QStringLiteral("图片不存在")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto vm = loaded(ImageCropPageData::make(c.file, QSize(3, 4)));
        ASSERT_TRUE(vm->loadMessage().has_value());
        EXPECT_EQ(*vm->loadMessage(), c.message);
        // A picture is kept exactly when there is no message, so a refused file never leaves an
        // image to crop.
        EXPECT_EQ(vm->image().isNull(), !c.message.isEmpty());
    }
}

TEST_F(ImageCropPageTest, ACircleNeedsASquareFrame)
{
    // Returns the error text, or a marker that no real message would equal, so that an accepted
    // ratio differs from an empty error.
    auto refusal = [](std::optional<QSize> ratio) -> QString {
        try {
            ImageCropPageData::make(QStringLiteral("a.png"), ratio, true);
        } catch (const AppException &error) {
            return error.message();
        }
        return QStringLiteral("<no failure>");
    };
    EXPECT_EQ(refusal(QSize(3, 4)), QStringLiteral("裁剪圆形必须宽高比为1:1"));
    EXPECT_EQ(refusal(std::nullopt), QStringLiteral("裁剪圆形必须宽高比为1:1"));
    // 2:2 passes because equal sides are what counts, not the literal numbers 1:1. A free frame is
    // refused above, since it could be dragged out of square.
    EXPECT_EQ(refusal(QSize(2, 2)), QStringLiteral("<no failure>"));
}

TEST_F(ImageCropPageTest, QualityFollowsTheRequestAndTheMembershipLevel)
{
    using C = ImageCropPageVm::Compression;
    struct Case
    {
        const char *name;
        bool byVip;
        qint64 level;
        C expected;
    };
    // The level counts only when quality follows the membership: the first case has level 3 and
    // still gets 80. Otherwise 2 and 3 give 100, and 0 and 1 give 10.
    const Case cases[] = {
        {"fixed quality", false, 3, C {80, -1}},
        {"advance member", true, 2, C {100, 0}},
        {"profession member", true, 3, C {100, 0}},
        {"free account", true, 1, C {10, 9}},
        {"no account", true, 0, C {10, 9}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ImageCropPageVm::compressionFor(c.byVip, c.level), c.expected);
    }

    // The same crop is written larger at quality 100 than at 10.
    const QString source = picture("q.png", QSize(400, 400));
    const QString out = path("covers");
    auto vm = loaded(ImageCropPageData::make(source, QSize(1, 1), false, true, out));
    const auto best = waitFor(vm->cropImage(QRect(0, 0, 300, 300), 3));
    ASSERT_TRUE(best.has_value());
    const qint64 bestSize = QFileInfo(*best).size();
    // A full second later, so the second crop gets its own name instead of replacing the first.
    clock.now += 1000;
    const auto worst = waitFor(vm->cropImage(QRect(0, 0, 300, 300), 1));
    ASSERT_TRUE(worst.has_value());
    EXPECT_GT(bestSize, 2 * QFileInfo(*worst).size());
}

TEST_F(ImageCropPageTest, TheCropIsWrittenWholeAsAJpegNamedByTheSecond)
{
    const QString source = picture("cover.png", QSize(600, 800));
    const QString out = path("covers");
    auto vm = loaded(ImageCropPageData::make(source, QSize(3, 4), false, false, out));
    clock.now = 1'700'000'123'456;

    // Both crops are started before either is awaited. The first marks the model as working at
    // once, and the second has to find that mark.
    auto first = vm->cropImage(QRect(30, 40, 300, 400), 0);
    auto twice = vm->cropImage(QRect(0, 0, 30, 40), 0);
    EXPECT_TRUE(vm->working());
    EXPECT_EQ(waitFor(std::move(twice)), std::nullopt) << "a second press while working crops nothing";
    const auto file = waitFor(std::move(first));
    ASSERT_TRUE(file.has_value());
    // The clock's 1,700,000,123,456 ms are cut to whole seconds, giving 1700000123.
    EXPECT_EQ(*file, QDir(out).filePath(QStringLiteral("img_1700000123.jpg")));
    EXPECT_FALSE(vm->working());
    QImageReader reader(*file);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    EXPECT_EQ(reader.size(), QSize(300, 400));

    // Within the same second the next crop takes the same name and replaces the file.
    clock.now += 500;
    // The clock now ends in 123,956 ms, still second 123. The smaller size proves that the new
    // content replaced the old.
    const auto again = waitFor(vm->cropImage(QRect(0, 0, 150, 200), 0));
    ASSERT_EQ(again, file);
    EXPECT_EQ(QImageReader(*again).size(), QSize(150, 200));
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList {QStringLiteral("img_1700000123.jpg")})
        << "no temporary file is left";
}

TEST_F(ImageCropPageTest, ThePageOffersUseOnlyForAReadablePictureAndAnswersItsFile)
{
    // The window's own navigator view is replaced by one whose table knows the crop page alone, so
    // goTo() leads there without the rest of the application's pages.
    delete window->view;
    auto *view = new NavigatorView(window->navigator,
        PageTable({{ImageCropPage::route, [] { return new ImageCropPage; }, PageTransition::None, 0, false}}),
        std::nullopt, window->window);
    view->setGeometry(window->window->rect());
    view->show();
    // Looks the page up on each use, because it appears some time after goTo() and the second
    // visit has a page of its own. It is null while no crop page is on top.
    auto top = [view] { return qobject_cast<ImageCropPage *>(view->topWidget()); };

    const QString broken = path("broken.png");
    {
        QFile file(broken);
        // Opening for writing creates an empty file: it exists, so the message is about its format
        // and not about a missing picture.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    auto failing = ImageCropPage::goTo(ImageCropPageData::make(broken, QSize(3, 4)));
    ASSERT_TRUE(waitUntil([&] { return top() && top()->vm()->loadMessage().has_value(); }));
    EXPECT_EQ(top()->messageLabel()->text(), QStringLiteral("无法识别的图片格式"));
    EXPECT_TRUE(top()->useButton()->isHidden()) << "no 使用 for a picture that cannot be read";
    top()->cancelButton()->press();
    // Cancelling completes the pending call with no file, so the caller is not left waiting.
    EXPECT_EQ(waitFor(std::move(failing)), std::nullopt);

    const QString source = picture("page.png", QSize(400, 400));
    auto cropping
        = ImageCropPage::goTo(ImageCropPageData::make(source, QSize(3, 4), false, false, path("out")));
    ASSERT_TRUE(waitUntil([&] { return top() && top()->cropper(); }));
    EXPECT_FALSE(top()->useButton()->isHidden());
    const QRect frame = top()->cropper()->cropRect();
    EXPECT_NEAR(double(frame.width()) / frame.height(), 0.75, 0.01) << "the frame keeps 3:4";
    // The picture is 400 by 400, so the starting frame is 320 high, and at 3:4 it is 240 wide.
    EXPECT_NEAR(frame.height(), 320, 1) << "80 % of the picture";
    top()->useButton()->press();
    const std::optional<QString> file = waitFor(std::move(cropping));
    ASSERT_TRUE(file.has_value());
    // The written file has the frame's size in picture pixels, not the size at which it was drawn
    // on screen.
    EXPECT_EQ(QImageReader(*file).size(), frame.size());
}

TEST_F(ImageCropPageTest, AFreeFrameTakesAnyProportions)
{
    auto vm = loaded(ImageCropPageData::make(picture("free.png", QSize(500, 200)), std::nullopt));
    ImageCropper cropper(vm->image(), std::nullopt, false);
    // Without a fixed ratio the two sides shrink separately: 500 to 400 and 200 to 160.
    EXPECT_EQ(cropper.cropRect().size(), QSize(400, 160)) << "80 % of each side";
    cropper.setFrame(QRectF(10, 10, 300, 50));
    EXPECT_EQ(cropper.cropRect(), QRect(10, 10, 300, 50));
    ImageCropper square(vm->image(), QSize(1, 1), true);
    // The same 300 by 50 request that the free frame took as it is must come out with equal sides
    // here.
    square.setFrame(QRectF(10, 10, 300, 50));
    EXPECT_EQ(square.cropRect().width(), square.cropRect().height());
}

} // namespace
