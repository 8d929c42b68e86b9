#include "testkit/case_name.h"
#include "testkit/wait.h"
#include "tool/theme/theme_provider.h"
#include "tool/theme/themes.h"
#include "util/app_exception.h"
#include "widget/display/avatar.h"
#include "widget/display/marquee_label.h"
#include "widget/display/number_animation.h"
#include "widget/display/relative_measure.h"
#include "widget/display/text_scale.h"
#include "widget/display/themed_text.h"

#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

bool settled(const NumberAnimation &number)
{
    return number.animation()->state() == QAbstractAnimation::Stopped;
}

TEST(NumberAnimationTest, CountsToLargeChangesAndJumpsSmallOnes)
{
    NumberAnimation number(QStringLiteral("字/时"), 120, 0, themes::caption());
    EXPECT_EQ(number.animation()->state(), QAbstractAnimation::Running);
    number.animation()->setCurrentTime(106); // 12.72 of 120
    EXPECT_EQ(number.text(), QStringLiteral("12字/时"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(number); }, 5000));
    EXPECT_EQ(number.text(), QStringLiteral("120字/时"));

    number.setTarget(121);
    EXPECT_TRUE(settled(number));
    EXPECT_EQ(number.text(), QStringLiteral("121字/时"));

    number.setTarget(130);
    EXPECT_EQ(number.animation()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(number.animation()->startValue().toDouble(), 121);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(number); }, 5000));
    EXPECT_EQ(number.text(), QStringLiteral("130字/时"));

    // The same target again does not restart the count.
    number.setTarget(130);
    EXPECT_TRUE(settled(number));
}

TEST(RelativeMeasureTest, TopsAndBottomsOfAStack)
{
    const auto shown = [](const RelativeMeasure &) -> QWidget * { return nullptr; };
    RelativeMeasure header {40, shown, nullptr, {}};
    RelativeMeasure hidden {30, {}, &header, {}};
    RelativeMeasure panel {50, shown, &hidden, {}};
    EXPECT_EQ(panel.getTop(), 40);
    RelativeMeasure lower {20, shown, &panel, {}};
    EXPECT_EQ(lower.getTop(), 90);

    RelativeMeasure stackA {48, shown, nullptr, {}};
    RelativeMeasure stackB {56, shown, nullptr, {}};
    RelativeMeasure base {10, shown, nullptr, {&stackA, &stackB}};
    EXPECT_EQ(base.getBottom(), 56);
    RelativeMeasure none;
    EXPECT_EQ(none.getBottom(), 0);

    RelativeMeasure flat {0, shown, nullptr, {}};
    RelativeMeasure onFlat {10, shown, &flat, {}};
    try {
        onFlat.getTop();
        ADD_FAILURE() << "no error";
    } catch (const AppException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("依赖的组件高度不能为0"));
    }
}

TEST(AppImageTest, DecodesAtTheShownSize)
{
    EXPECT_EQ(AppImage::decodeExtent(48, 1.5), 72);
    EXPECT_EQ(AppImage::decodeExtent(std::nullopt, 2), std::nullopt);
    EXPECT_EQ(AppImage::decodeExtent(qInf(), 2), std::nullopt);
    std::unique_ptr<AppImage> cover(
        AppImage::asset(QStringLiteral("assets/images/book/book_cover1.jpg"), {.width = 27, .height = 36}));
    EXPECT_EQ(cover->state(), AppImage::State::completed);
    EXPECT_LE(cover->image().width(), cover->decodeSize().width());
    EXPECT_EQ(cover->size(), QSize(27, 36));
}

// At night a picture is dimmed; a drawing's clear parts stay clear instead of turning into a dark box.
TEST(AppImageTest, NightDimsOnlyWhatADrawingDraws)
{
    ThemeProvider::instance()->changeTheme(QStringLiteral("night"));
    std::unique_ptr<AppImage> drawing(
        AppImage::asset(QStringLiteral("assets/images/spelling/pic_pc_spelling_roomlist_none.svg"),
            {.width = 160, .height = 120}));
    ASSERT_EQ(drawing->state(), AppImage::State::completed);
    ASSERT_TRUE(drawing->image().hasAlphaChannel());
    // Both over white: the picture as the night shows it, and the picture itself.
    QImage shown(drawing->size(), QImage::Format_RGB32);
    shown.fill(Qt::white);
    drawing->render(&shown, QPoint(), QRegion(), QWidget::RenderFlags());
    QImage plain(drawing->size(), QImage::Format_RGB32);
    plain.fill(Qt::white);
    QPainter(&plain).drawImage(plain.rect(), drawing->image());
    // The corner of the drawing is clear and stays white; the tray in its middle is dimmed.
    EXPECT_EQ(QColor(shown.pixel(1, 1)), QColor(Qt::white));
    EXPECT_LT(qGray(shown.pixel(80, 90)), qGray(plain.pixel(80, 90)));
}

TEST(AppImageTest, AMissingFileFails)
{
    QList<AppImage::State> states;
    std::unique_ptr<AppImage> image(AppImage::file(QStringLiteral("/nonexistent/cover.jpg"),
        {.width = 40, .height = 40}, [&states](AppImage::State state) { states << state; }));
    EXPECT_EQ(image->state(), AppImage::State::failed);
    EXPECT_EQ(states, QList<AppImage::State> {AppImage::State::failed});
}

struct ReaderWarmUpCase
{
    const char *name;
    const char *asset;
    AppImage::State shown;
    // The image format plug-in the asset is read through (none: a built-in reader, or no picture).
    const char *plugIn;
};

class ReaderWarmUpTest : public ::testing::TestWithParam<ReaderWarmUpCase>
{
};

// Whether the image format plug-in is loaded in this process (loaded plug-ins stay loaded).
bool imagePlugInLoaded(const char *plugIn)
{
    const QString path = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/imageformats/")
        + QString::fromUtf8(plugIn);
    void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// The readers are readied on a pool thread: in a fresh process, where nothing has read a picture
// yet, the warm-up leaves the asset's plug-in loaded before anything shows it. The asset is then
// decoded on this thread as it would be without the warm-up, and a missing or undecodable asset is
// no failure of the warm-up.
TEST_P(ReaderWarmUpTest, TheAssetShowsAsWithoutIt)
{
    const ReaderWarmUpCase c = GetParam();
    const QString asset = QString::fromUtf8(c.asset);
    if (c.plugIn) {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(
            {
                const bool before = imagePlugInLoaded(c.plugIn);
                waitFor(AppImage::warmUpReaders(asset));
                const bool after = imagePlugInLoaded(c.plugIn);
                std::fprintf(stderr, "plug-in loaded: before %d, after %d\n", int(before), int(after));
                std::fflush(stderr);
                _exit(0); // the application and its pool threads still run: no static destructors
            },
            ::testing::ExitedWithCode(0), "plug-in loaded: before 0, after 1");
    }
    EXPECT_NO_THROW(waitFor(AppImage::warmUpReaders(asset)));
    std::unique_ptr<AppImage> image(AppImage::asset(asset, {.width = 40, .height = 40}));
    EXPECT_EQ(image->state(), c.shown);
    EXPECT_EQ(image->image().isNull(), c.shown != AppImage::State::completed);
}

INSTANTIATE_TEST_SUITE_P(Assets, ReaderWarmUpTest,
    ::testing::Values(ReaderWarmUpCase {"JpegThroughItsPlugIn", "assets/images/pic_avatar.jpg",
                          AppImage::State::completed, "libqjpeg.so"},
        ReaderWarmUpCase {"PngBuiltIn", "assets/images/qr.png", AppImage::State::completed, nullptr},
        ReaderWarmUpCase {"Missing", "assets/images/no_such_picture.jpg", AppImage::State::failed, nullptr},
        ReaderWarmUpCase {"NotAPicture", "assets/csv/country_code.csv", AppImage::State::failed, nullptr}),
    testkit::CaseName());

TEST(AvatarTest, AnEmptyAddressShowsTheDefaultPicture)
{
    EXPECT_EQ(
        Avatar::defaultAsset(QStringLiteral("pic_avatar")), QStringLiteral("assets/images/pic_avatar.jpg"));
    std::unique_ptr<AppImage> avatar(Avatar::create(QString(), 40));
    EXPECT_EQ(avatar->state(), AppImage::State::completed);
    EXPECT_EQ(avatar->size(), QSize(40, 40));
    std::unique_ptr<AppImage> broken(Avatar::create(QStringLiteral("not an address"), 40));
    EXPECT_EQ(broken->state(), AppImage::State::failed);
}

TEST(TextScaleTest, AnAbsentFactorIsThePlatformsOne)
{
    QSignalSpy changed(TextScale::instance(), &TextScale::factorChanged);
    TextScale::setFactor(1.25);
    EXPECT_DOUBLE_EQ(TextScale::factor(), 1.25);
    TextScale::setFactor(std::nullopt);
    EXPECT_DOUBLE_EQ(TextScale::factor(), 1.0);
    EXPECT_EQ(changed.count(), 2);
}

TEST(MarqueeLabelTest, RunsWhileOnScreenAndStartsOverWithNewText)
{
    MarqueeLabel marquee;
    marquee.resize(200, 20);
    marquee.setText(QStringLiteral("今晚八点拼字大赛"));
    EXPECT_FALSE(marquee.running()) << "nothing runs off screen";
    marquee.show();
    ASSERT_TRUE(waitUntil([&] { return marquee.offset() > 0; }));
    marquee.hide();
    EXPECT_FALSE(marquee.running());
    marquee.show();
    marquee.setText(QStringLiteral("新公告"));
    EXPECT_TRUE(marquee.running());
    EXPECT_LT(marquee.offset(), 1.0) << "a new text starts its round over";
    QSignalSpy clicked(&marquee, &MarqueeLabel::clicked);
    QTest::mouseClick(&marquee, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
}

// Texts from outside (names, room names, chat lines) shown as they are: markup stays characters, and a
// long text keeps its one line.
TEST(ThemedTextTest, OutsideTextIsShownAsItIs)
{
    const struct
    {
        const char *name;
        QString text;
    } cases[] = {
        {"a styled span", QStringLiteral("<span style=\"font-size:72px\">晚风</span>")},
        {"a picture", QStringLiteral("<img src=\"x.png\" width=\"300\" height=\"300\">")},
        {"a table", QStringLiteral("<table><tr><td>a</td></tr><tr><td>b</td></tr></table>")},
        {"ten thousand characters", QString(10'000, QChar(0x5B57))},
    };
    // One line of the tallest script the texts hold.
    std::unique_ptr<QLabel> plain(ThemedText::text(QStringLiteral("晚风"), 13));
    const int line = plain->sizeHint().height();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QLabel> label(ThemedText::text(c.text, 13));
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->text(), c.text);
        EXPECT_LE(label->sizeHint().height(), line);

        ThemedText::setOneLine(label.get(), c.text + QStringLiteral("\n第二行"), 120);
        EXPECT_LE(label->sizeHint().height(), line);
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), 120);
        EXPECT_TRUE(label->text().startsWith(c.text.left(2)));
    }
}

} // namespace
