#include "testkit/theme_ways.h"
#include "tool/theme/theme_provider.h"
#include "tool/theme/themes.h"
#include "widget/icon/icon_font.h"
#include "widget/scaffold/app_setup_container.h"
#include "widget/scaffold/clock_label.h"
#include "widget/scroll/pull_refresh_area.h"

#include <QLabel>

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

} // namespace
