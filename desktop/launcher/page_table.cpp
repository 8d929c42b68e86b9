/*
 * Pairs each route name of the root navigator with a factory, a transition and its settings. The
 * factories run when a page is wanted, not when the table is built, so building it creates none of
 * the pages listed here. DesktopLauncher hands the table to its NavigatorView and starts at "/";
 * the life cycle's onLaunch later moves to "/home", so both names must stay in step with those
 * callers.
 */
#include "launcher/page_table.h"

#include "desktop/launcher/first_frame/first_frame_report.h"
#include "desktop/page/home/bookshelf/book_preview_page.h"
#include "desktop/page/home/bookshelf/image_crop_page.h"
#include "desktop/page/home/home_page.h"
#include "desktop/page/home/login/login_route.h"
#include "desktop/page/home/user/device_manage_page.h"
#include "desktop/page/home/user/gesture_recognize_page.h"
#include "desktop/page/home/write/history/chapter_history_page.h"
#include "desktop/page/home/write/history/chapter_trash_page.h"
#include "desktop/page/home/write/search/write_global_search_page.h"
#include "desktop/page/home/write/space/workspace_setting_page.h"
#include "desktop/page/home/write/write_page.h"
#include "pages/splash_page.h"

PageTable desktopPages()
{
    return PageTable({
        {QStringLiteral("/"), [] { return new SplashPage; }, PageTransition::None, 0, true},
        {QStringLiteral("/home"),
            [] {
                auto *page = new HomePage;
                // Watched here, before the page can have painted; a home page made again later
                // adds no second report, as only the first watch in the process counts.
                FirstFrameReport::watch(page);
                return page;
            },
            PageTransition::Fade, 800, true},
        {WritePage::route, [] { return new WritePage; }, PageTransition::SlideUp, 300, true},
        {BookPreviewPage::route, [] { return new BookPreviewPage; }, PageTransition::Fade, 300, false},
        {ImageCropPage::route, [] { return new ImageCropPage; }, PageTransition::Fade, 300, false},
        {WorkspaceSettingPage::route, [] { return new WorkspaceSettingPage; }, PageTransition::Fade, 300,
            false},
        {WriteGlobalSearchPage::route, [] { return new WriteGlobalSearchPage; }, PageTransition::Fade, 300,
            false},
        {ChapterHistoryPage::route, [] { return new ChapterHistoryPage; }, PageTransition::Fade, 300, false},
        {ChapterTrashPage::route, [] { return new ChapterTrashPage; }, PageTransition::Fade, 300, false},
        LoginRoute::getPage(),
        GestureRecognizePage::getPage(),
        GestureRecognizePage::getVerifyPage(),
        DeviceManageRoute::getPage(),
    });
}
