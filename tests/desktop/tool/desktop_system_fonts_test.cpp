#include "desktop/tool/resource/desktop_system_fonts.h"
#include "testkit/wait.h"

#include <QFontDatabase>
#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The installed fonts are listed on a pool thread: the list arrives through the event loop, after
// what the UI thread had already queued, and matches the font database in the list order.
TEST(DesktopSystemFontsTest, theListArrivesThroughTheEventLoopInListOrder)
{
    DesktopSystemFonts fonts;
    bool queuedRan = false;
    // The timer dies with the test: a failing test leaves no write into its ended frame.
    QObject timerOwner;
    QTimer::singleShot(0, &timerOwner, [&queuedRan] { queuedRan = true; });
    const QList<FontInfo> listed = waitFor(fonts.getFonts());
    EXPECT_TRUE(queuedRan) << "the fonts were listed on the UI thread";

    const QStringList expected = AppFontManager::sortSystemFontNames(QFontDatabase::families());
    QStringList names;
    for (const FontInfo &font : listed) {
        EXPECT_EQ(font.family, font.name);
        names.append(font.family);
    }
    EXPECT_EQ(names, expected);
    // Read once: the second list is the first.
    EXPECT_EQ(waitFor(fonts.getFonts()), listed);
}

} // namespace
