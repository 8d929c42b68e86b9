/*
 * Opens the writing page's panels and dialogs under one theme, switches to another, and compares
 * what they show with copies made in the theme switched to. The fixture ties the window to the
 * application theme, starts pages or dialogs, waits until they are ready and closes them again.
 * Two tests build on it: one walks a table of screens through each way of switching, the other
 * follows a version diff whose colours sit in its text rather than in a style sheet. The theme is
 * shared application state, so it is set before a screen is made and put back after each test.
 */
#include "desktop/page/home/write/history/history_fixture.h"
#include "desktop/page/home/write/quick_input/quick_input_chip_area.h"
#include "desktop/page/home/write/quick_input/write_quick_input_manager_dialog.h"
#include "desktop/page/home/write/setting/book_fee_dialog.h"
#include "desktop/page/home/write/space/sync_cloud_help_dialog.h"
#include "desktop/page/home/write/volumes/chapter_name_format_dialog.h"
#include "desktop/page/home/write/volumes/chapter_volume_dialog.h"
#include "testkit/theme_looks.h"
#include "testkit/theme_ways.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/app_themes.h"
#include "tool/theme/themes.h"
#include "widget/display/application_theme.h"

#include <QDateTime>
#include <QListWidget>
#include <QPointer>
#include <QTextBlock>
#include <QTextBrowser>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace {

class SidePanelsThemeTest : public HistoryFixture
{
protected:
    // The base set-up has to run first, since `window` is dereferenced right after it.
    void SetUp() override
    {
        HistoryFixture::SetUp();
        ApplicationTheme::follow(window->window);
    }

    // The theme mode is set through a static call and would outlast the test, so the next test
    // would otherwise start in whichever theme came last. It goes back to day while the window
    // still exists.
    void TearDown() override
    {
        switchTheme(QStringLiteral("day"));
        HistoryFixture::TearDown();
    }

    // The events are processed before returning, so that reactions queued by the change have had a
    // turn when the caller reads colours or opens a screen.
    static void switchTheme(const QString &id)
    {
        AppThemes::setThemeMode(id);
        QCoreApplication::processEvents();
    }

    // The page of the type the navigation opens, once `shown` holds for it.
    template<typename P> P *openPage(QCoro::Task<> going, const std::function<bool(P *)> &shown)
    {
        // The navigation's own task is not awaited. The page counts as open when `shown` holds for
        // it, and a page that is missing or never gets there comes back as null for the caller to
        // assert on.
        detachLogged(std::move(going), QStringLiteral("test"));
        P *page = topPage<P>();
        if (!page || !waitUntil([&] { return shown(page); }))
            return nullptr;
        return page;
    }

    // Drops the result, so that a navigation answering a QVariant fits `openPage`, which takes a
    // task without one. The task is taken by value and so lives as long as this coroutine.
    static QCoro::Task<> opening(QCoro::Task<QVariant> task) { co_await std::move(task); }

    // The dialog, opened in the window and ready.
    static QWidget *openDialog(BaseDialog *dialog)
    {
        dialog->open();
        return waitUntil([&] { return dialog->isReady(); }) ? dialog : nullptr;
    }

    // Closes a screen by its kind: a dialog is dismissed, a page goes back, and a plain widget
    // such as the chip area is deleted on the spot. For the first two it waits, so the next screen
    // doesn't open over one still closing.
    void close(QWidget *shown)
    {
        QPointer<QWidget> open(shown);
        if (auto *dialog = qobject_cast<BaseDialog *>(shown)) {
            dialog->dismiss();
            // The dialog may be deleted during the wait. The guarded pointer is tested first, so
            // `isOpen` is not called on a deleted object.
            waitUntil([&] { return open.isNull() || !dialog->isOpen(); });
        } else if (auto *page = qobject_cast<BaseState *>(shown)) {
            page->back(QVariant());
            // Compares addresses only, which stays valid even if going back has deleted the page.
            waitUntil([&] { return view->topWidget() != page; });
        } else {
            delete shown;
        }
    }
};

// The writing page's side panels (the chapter's versions, the trash) and its small dialogs take the
// colours of a theme switched to while they show as they do when made in that theme: no style sheet,
// palette or row keeps the colours of the theme they were made in.
TEST_F(SidePanelsThemeTest, SwitchedToAThemeTheyLookAsMadeInIt)
{
    clock.now = QDateTime::currentMSecsSinceEpoch();
    const std::int64_t drafted = chapter(0, QStringLiteral("雨夜"), QStringLiteral("第一稿"));
    // The third argument is the text being replaced, so the saves chain from the first draft to
    // the third. They leave the two versions the history screen below waits for.
    save(drafted, QStringLiteral("第二稿"), QStringLiteral("第一稿"));
    save(drafted, QStringLiteral("第三稿"), QStringLiteral("第二稿"));
    const std::int64_t volumeId = waitFor(volumes.createVolume(bookId, QStringLiteral("第一卷"))).id;
    waitFor(chapters.trashChapter(chapter(volumeId, QStringLiteral("旧章"), QStringLiteral("旧章的正文"))));
    ChapterVo moving;
    moving.id = drafted;
    moving.title = QStringLiteral("雨夜");

    struct Screen
    {
        const char *name;
        std::function<QWidget *()> open;
    };
    // Each entry makes a new widget whenever it is called, because a screen is needed twice per
    // theme way. The lambdas hold references to this test's locals and must not outlive it.
    const std::vector<Screen> screens = {
        {"chapter's versions",
            [&]() -> QWidget * {
                return openPage<ChapterHistoryPage>(opening(ChapterHistoryPage::goTo(drafted)),
                    [](ChapterHistoryPage *page) { return page->versionList()->count() == 2; });
            }},
        {"chapter trash",
            [&]() -> QWidget * {
                return openPage<ChapterTrashPage>(ChapterTrashPage::goTo(bookId), [](ChapterTrashPage *page) {
                    return page->list()->count() == 1 && page->detail()->isVisible();
                });
            }},
        {"quick-input manager", [&] { return openDialog(new WriteQuickInputManagerDialog(bookId)); }},
        {"quick-input chips",
            [&] {
                auto *chips = new QuickInputChipArea({}, window->window);
                chips->setPhrases({QStringLiteral("“"), QStringLiteral("……")});
                chips->show();
                return chips;
            }},
        {"chapter name format", [] { return openDialog(new ChapterNameFormatDialog); }},
        {"sync help", [] { return openDialog(new SyncCloudHelpDialog); }},
        {"move to volume",
            [&]() -> QWidget * {
                // Being ready is not enough here: the volume list must also have rows, or the two
                // sets of looks could be taken from differently filled lists.
                auto *dialog = new ChapterVolumeDialog(bookId, {moving});
                if (!openDialog(dialog)
                    || !waitUntil([&] { return dialog->findChild<QListWidget *>()->count() > 0; }))
                    return nullptr;
                return dialog;
            }},
        {"estimated fee", [&] { return openDialog(new BookFeeDialog(bookId, 150)); }},
    };
    // For a way that starts in theme A and shows in B, a screen is first made in B and its looks
    // recorded. It is then made anew in A, switched to B while open, and has to give the same
    // looks.
    for (const testkit::ThemeWay &way : testkit::themeWays()) {
        SCOPED_TRACE(way.name);
        for (const Screen &screen : screens) {
            SCOPED_TRACE(screen.name);
            switchTheme(way.showIn);
            QWidget *made = screen.open();
            ASSERT_NE(made, nullptr);
            // What the layouts show once their queued work has run.
            QCoreApplication::processEvents();
            const QStringList madeLooks = testkit::themeLooks(made);
            // The looks are kept as strings, so the reference can go before the second copy is
            // made.
            close(made);

            switchTheme(way.startIn);
            QWidget *switched = screen.open();
            ASSERT_NE(switched, nullptr);
            switchTheme(way.showIn);
            const QStringList differences
                = testkit::lookDifferences(madeLooks, testkit::themeLooks(switched));
            EXPECT_TRUE(differences.isEmpty()) << differences.join(QLatin1Char('\n')).toStdString();
            close(switched);
        }
    }
}

// The diff of a version against the chapter's text, shown when the theme switches, strikes out what
// was removed in the colour of the theme switched to.
TEST_F(SidePanelsThemeTest, TheVersionsDiffTakesTheThemeSwitchedTo)
{
    const std::int64_t drafted = chapter(0, QStringLiteral("雨夜"), QStringLiteral("城门将闭"));
    save(drafted, QStringLiteral("城门大开"), QStringLiteral("城门将闭"));
    for (const testkit::ThemeWay &way : testkit::themeWays()) {
        SCOPED_TRACE(way.name);
        switchTheme(way.startIn);
        auto *page = openPage<ChapterHistoryPage>(opening(ChapterHistoryPage::goTo(drafted)),
            [](ChapterHistoryPage *shown) { return shown->versionList()->count() == 1; });
        ASSERT_NE(page, nullptr);
        page->setCompare(true);
        // `diffsShown` counts the diffs displayed so far: turning the comparison on gives the
        // first, and a real change of theme a second. When both themes of a way are the same no
        // second one is required, hence the alternative in the wait below.
        ASSERT_TRUE(waitUntil([&] { return page->diffsShown() == 1; }));
        switchTheme(way.showIn);
        ASSERT_TRUE(waitUntil([&] { return page->diffsShown() == 2 || way.startIn == way.showIn; }));
        // Walks the fragments of each text block and keeps the colour of the last struck-out one.
        // 城门将闭 and 城门大开 differ in their last two characters, so the diff has removed text to
        // strike.
        QColor struck;
        for (QTextBlock block = page->textView()->document()->begin(); block.isValid();
             block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                if (it.fragment().charFormat().fontStrikeOut())
                    struck = it.fragment().charFormat().foreground().color();
            }
        }
        EXPECT_EQ(struck.name(QColor::HexArgb), themes::colorError().name(QColor::HexArgb));
        close(page);
    }
}

} // namespace
