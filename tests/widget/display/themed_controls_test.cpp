#include "testkit/contrast.h"
#include "testkit/differing_pixels.h"
#include "testkit/temp_home.h"
#include "testkit/theme_ways.h"
#include "testkit/wait.h"
#include "tool/storage/local_value_storage.h"
#include "tool/theme/theme_provider.h"
#include "tool/theme/themes.h"
#include "widget/button/toggles.h"
#include "widget/display/app_image.h"
#include "widget/display/application_theme.h"
#include "widget/icon/icon_font.h"
#include "widget/scaffold/app_setup_container.h"
#include "widget/scaffold/clock_label.h"
#include "widget/scroll/pull_refresh_area.h"

#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>

#include <algorithm>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

// The label of `owner` that shows `text`.
QLabel *labelShowing(QWidget *owner, const QString &text)
{
    if (auto *label = qobject_cast<QLabel *>(owner); label && label->text() == text)
        return label;
    for (QLabel *label : owner->findChildren<QLabel *>()) {
        if (label->text() == text)
            return label;
    }
    return nullptr;
}

QColor textColour(QWidget *owner, const QString &text)
{
    QLabel *label = labelShowing(owner, text);
    return label ? label->palette().color(QPalette::WindowText) : QColor();
}

// The common controls that take colours from the theme show the theme they are in, whether they were
// made in it or the theme switched while they showed: the clock, the settings rows' names and hints, the
// pull-down header's text and a glyph of the theme's colour.
TEST(ThemedControlsTest, FollowTheThemeStartedInOrSwitchedTo)
{
    struct Control
    {
        const char *name;
        std::function<QWidget *()> make;
        std::function<QColor(QWidget *)> shown;
        std::function<QColor()> expected;
    };
    const Control controls[] = {
        {"clock", [] { return new Clock([] { return themes::subtitle2(); }); },
            [](QWidget *clock) { return clock->palette().color(QPalette::WindowText); },
            [] { return themes::subtitle2().color; }},
        {"settings row's name",
            [] {
                return new AppSetupContainer(
                    QStringLiteral("行间距"), new QWidget, {.hint = QStringLiteral("光标下方区域")});
            },
            [](QWidget *row) { return textColour(row, QStringLiteral("行间距")); },
            [] { return themes::overline().color; }},
        {"settings row's hint",
            [] {
                return new AppSetupContainer(
                    QStringLiteral("行间距"), new QWidget, {.hint = QStringLiteral("光标下方区域")});
            },
            [](QWidget *row) { return textColour(row, QStringLiteral("光标下方区域")); },
            [] { return themes::subtitle1().color; }},
        {"settings layout's name", [] { return new AppSetupLayout(QStringLiteral("一键排版"), new QWidget); },
            [](QWidget *row) { return textColour(row, QStringLiteral("一键排版")); },
            [] { return themes::overline().color; }},
        {"pull-down header",
            [] {
                auto *area = new PullRefreshArea;
                area->header()->setText(QStringLiteral("下拉刷新"));
                return area;
            },
            [](QWidget *area) { return textColour(area, QStringLiteral("下拉刷新")); },
            [] { return themes::colorTextDisable(); }},
        {"glyph", [] { return GlyphIcon::following(0xE693, 16, [] { return themes::colorIconSelect(); }); },
            [](QWidget *glyph) { return static_cast<GlyphIcon *>(glyph)->shownColor(); },
            [] { return themes::colorIconSelect(); }},
    };
    for (const testkit::ThemeWay &way : testkit::themeWays()) {
        SCOPED_TRACE(way.name);
        for (const Control &control : controls) {
            SCOPED_TRACE(control.name);
            ThemeProvider::instance()->changeTheme(way.startIn);
            std::unique_ptr<QWidget> made(control.make());
            made->show();
            ThemeProvider::instance()->changeTheme(way.showIn);
            EXPECT_EQ(
                control.shown(made.get()).name(QColor::HexArgb), control.expected().name(QColor::HexArgb));
        }
    }
    ThemeProvider::instance()->changeTheme(QStringLiteral("day"));
}

// Controls that paint a colour or a picture of the theme look as they do when made in the theme they
// show in, whether the program started in it or the theme switched while they showed: the chosen settings
// row's fill and a picture the theme has its own of.
TEST(ThemedControlsTest, PaintAsWhenMadeInTheThemeTheyShowIn)
{
    struct Control
    {
        const char *name;
        std::function<QWidget *()> make;
    };
    const Control controls[] = {
        {"chosen settings row",
            [] {
                auto *row = new TextMore(
                    QStringLiteral("字体设置"), {}, [] {}, 60, true, true);
                row->resize(200, 60);
                return row;
            }},
        {"themed picture",
            [] {
                AppImage::Box box;
                box.width = 130;
                box.height = 160;
                box.fit = Qt::KeepAspectRatio;
                return AppImage::themedAsset(QStringLiteral("logo_empty"), box);
            }},
    };
    const auto picture = [](QWidget *control) {
        control->show();
        return control->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    };
    for (const testkit::ThemeWay &way : testkit::themeWays()) {
        SCOPED_TRACE(way.name);
        for (const Control &control : controls) {
            SCOPED_TRACE(control.name);
            ThemeProvider::instance()->changeTheme(way.showIn);
            const QImage fresh = picture(std::unique_ptr<QWidget>(control.make()).get());
            ThemeProvider::instance()->changeTheme(way.startIn);
            std::unique_ptr<QWidget> made(control.make());
            made->show();
            ThemeProvider::instance()->changeTheme(way.showIn);
            EXPECT_EQ(testkit::differingPixels(picture(made.get()), fresh), 0);
        }
    }
    ThemeProvider::instance()->changeTheme(QStringLiteral("day"));
}

// The platform's own controls (buttons, fields, drop-downs, scroll bars, tabs, menus) drawn by night,
// whether the program started at night or switched to it: nothing of them is lighter than the night's
// text, so no frame, groove or bevel of the day's light shades stands out of the dark page; and by day,
// switched back, they are light again.
class PlatformControlsTest : public TempHomeTest
{
};

TEST_F(PlatformControlsTest, TakeTheThemeStartedInOrSwitchedTo)
{
    waitFor(kv().preInit(home()));
    struct Control
    {
        const char *name;
        std::function<QWidget *()> make;
        // Shows a text that must read well.
        bool text = true;
    };
    const Control controls[] = {
        {"push button", [] { return new QPushButton(QStringLiteral("确定")); }},
        {"disabled push button",
            [] {
                auto *button = new QPushButton(QStringLiteral("确定"));
                button->setEnabled(false);
                return button;
            },
            false},
        {"line edit",
            [] {
                auto *field = new QLineEdit(QStringLiteral("第一章"));
                // Without the caret, which blinks.
                field->setFocusPolicy(Qt::NoFocus);
                return field;
            }},
        {"combo box",
            [] {
                auto *box = new QComboBox;
                box->addItems({QStringLiteral("宋体"), QStringLiteral("黑体")});
                return box;
            }},
        {"scroll bar",
            [] {
                auto *bar = new QScrollBar(Qt::Vertical);
                bar->setRange(0, 100);
                bar->resize(16, 200);
                return bar;
            },
            false},
        {"tab bar",
            [] {
                auto *tabs = new QTabBar;
                tabs->addTab(QStringLiteral("基础"));
                tabs->addTab(QStringLiteral("字体"));
                return tabs;
            }},
        {"menu",
            [] {
                auto *menu = new QMenu;
                menu->addAction(QStringLiteral("复制"));
                menu->addSeparator();
                menu->addAction(QStringLiteral("粘贴"))->setEnabled(false);
                return menu;
            }},
    };
    QObject owner;
    ApplicationTheme::follow(&owner);
    for (const testkit::ThemeWay &way : testkit::themeWays()) {
        SCOPED_TRACE(way.name);
        for (const Control &control : controls) {
            SCOPED_TRACE(control.name);
            ThemeProvider::instance()->changeTheme(way.startIn);
            std::unique_ptr<QWidget> made(control.make());
            made->show();
            ThemeProvider::instance()->changeTheme(way.showIn);
            // A window takes the application's new palette from an event posted to it.
            ASSERT_TRUE(waitUntil([&] { return made->palette() == QApplication::palette(made.get()); }));
            const QImage picture = made->grab().toImage();
            const bool night = way.showIn == QStringLiteral("night");
            const double text = testkit::relativeLuminance(themes::colorText());
            double lightest = 0;
            QHash<QRgb, int> counts;
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x) {
                    lightest = std::max(lightest, testkit::relativeLuminance(picture.pixelColor(x, y)));
                    ++counts[picture.pixel(x, y)];
                }
            }
            if (night)
                EXPECT_LE(lightest, text + 0.02) << "lighter than the night's text";
            else
                EXPECT_GE(lightest, 0.8) << "the day's controls lie on light colours";
            if (control.text && night) {
                const QRgb ground = std::max_element(counts.cbegin(), counts.cend()).key();
                EXPECT_GE(testkit::strongestContrast(picture, picture.rect(), QColor(ground)), 4.5)
                    << "text over " << QColor(ground).name().toStdString();
            }
        }
    }
    ThemeProvider::instance()->changeTheme(QStringLiteral("day"));
}

} // namespace
