#include "desktop/page/home/write/setting/font_color_panel.h"
#include "desktop/page/home/write/setting/font_sample_view.h"
#include "desktop/page/home/write/setting/setting_rows.h"
#include "desktop/page/home/write/setting/tab_background.h"
#include "setting_fixture.h"
#include "testkit/differing_pixels.h"
#include "testkit/theme_ways.h"
#include "testkit/wait.h"
#include "tool/theme/theme_provider.h"
#include "widget/display/application_theme.h"

#include <QFrame>
#include <QImage>

#include <functional>
#include <memory>

namespace {

class SettingPartsThemeTest : public SettingFixture
{
protected:
    void TearDown() override
    {
        ThemeProvider::instance()->changeTheme(QStringLiteral("day"));
        SettingFixture::TearDown();
    }
};

// The parts of the writing settings look as they do when made in the theme they show in, whether the
// program started in it or the theme switched while they showed: the dividers, the colour box of the
// background tab, the font colour panel and the sample line over the page's decoration.
TEST_F(SettingPartsThemeTest, PaintAsWhenMadeInTheThemeTheyShowIn)
{
    struct Part
    {
        const char *name;
        std::function<QWidget *()> make;
        QSize size;
    };
    const Part parts[] = {
        {"column divider", [] { return setting_rows::dividerLine(Qt::Vertical, nullptr); }, QSize(1, 40)},
        {"indented divider", [] { return setting_rows::indentedDivider(16, nullptr); }, QSize(120, 12)},
        {"background tab",
            [] {
                auto *tab = new TabBackground;
                EXPECT_TRUE(waitUntil([tab] { return tab->isLoaded(); }));
                return tab;
            },
            QSize(520, 466)},
        {"font colour panel",
            [] {
                return new FontColorPanel({QStringLiteral("#FF242A39"), QStringLiteral("#FF8B572A")},
                    {QStringLiteral("#FF4A90E2")}, QStringLiteral("#FF242A39"), {});
            },
            QSize(324, 160)},
        {"font sample", [] { return new FontSampleView; }, QSize(340, 80)},
    };
    const auto picture = [](QWidget *part, QSize size) {
        part->resize(size);
        part->show();
        QCoreApplication::processEvents();
        return part->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    };
    // The platform palette follows the theme, as the program's window has it follow.
    QObject owner;
    ApplicationTheme::follow(&owner);
    for (const testkit::ThemeWay &way : testkit::themeWays()) {
        SCOPED_TRACE(way.name);
        for (const Part &part : parts) {
            SCOPED_TRACE(part.name);
            ThemeProvider::instance()->changeTheme(way.showIn);
            const QImage fresh = picture(std::unique_ptr<QWidget>(part.make()).get(), part.size);
            ThemeProvider::instance()->changeTheme(way.startIn);
            std::unique_ptr<QWidget> made(part.make());
            picture(made.get(), part.size);
            ThemeProvider::instance()->changeTheme(way.showIn);
            EXPECT_EQ(testkit::differingPixels(picture(made.get(), part.size), fresh), 0);
        }
    }
}

} // namespace
