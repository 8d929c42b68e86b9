// Every screen of the program at the window's first size (1036 x 729) in the real window, each read
// as an author reads it: no text cut off or shortened, no widget sticking out of the one it lies in,
// nothing drawn over a text or a button. The road walks the home tabs, the settings panes, the
// bookshelf's dialogs, the writing page with its panels, pages and dialogs, and the sign-in window,
// and fails with every fault it found, by screen and widget. `layout_road <shot folder>`.
#include "desktop/page/home/bookshelf/book_group_edit_dialog.h"
#include "desktop/page/home/bookshelf/book_info_dialog.h"
#include "desktop/page/home/bookshelf/book_profile_dialog.h"
#include "desktop/page/home/bookshelf/bookshelf_display_view.h"
#include "desktop/page/home/bookshelf/vm/bookshelf_display_view_vm.h"
#include "desktop/page/home/login/login_route.h"
#include "desktop/page/home/menu_list.h"
#include "desktop/page/home/mine/mine_view.h"
#include "desktop/page/home/mine/write_data_view.h"
#include "desktop/page/home/user/about_us_view.h"
#include "desktop/page/home/user/account_bind_page.h"
#include "desktop/page/home/user/help_center_dialog.h"
#include "desktop/page/home/user/profile_dialogs.h"
#include "desktop/page/home/user/stone_shop_dialog.h"
#include "desktop/page/home/user/user_info_view.h"
#include "desktop/page/home/write/backup/write_data_backup_dialog.h"
#include "desktop/page/home/write/history/chapter_history_page.h"
#include "desktop/page/home/write/history/chapter_trash_page.h"
#include "desktop/page/home/write/outline/book_composing_dialog.h"
#include "desktop/page/home/write/outline/edit_outline_page.h"
#include "desktop/page/home/write/outline/outline_home_page.h"
#include "desktop/page/home/write/quick_input/write_quick_input_manager_dialog.h"
#include "desktop/page/home/write/search/write_global_search_page.h"
#include "desktop/page/home/write/setting/book_fee_dialog.h"
#include "desktop/page/home/write/setting/write_font_color_custom_dialog.h"
#include "desktop/page/home/write/setting/write_font_shadow_dialog.h"
#include "desktop/page/home/write/setting/write_setting_dialog.h"
#include "desktop/page/home/write/space/sync_cloud_dialog.h"
#include "desktop/page/home/write/space/sync_cloud_help_dialog.h"
#include "desktop/page/home/write/space/workspace_setting_page.h"
#include "desktop/page/home/write/vm/write_page_vm.h"
#include "desktop/page/home/write/volumes/chapter_batch_dialog.h"
#include "desktop/page/home/write/volumes/chapter_export_dialog.h"
#include "desktop/page/home/write/volumes/chapter_name_format_dialog.h"
#include "desktop/page/home/write/volumes/chapter_volume_dialog.h"
#include "desktop/page/home/write/write_page.h"
#include "desktop/page/home/write/write_plugin_view.h"
#include "desktop/page/race/hall/spelling_create_dialog.h"
#include "desktop/page/race/hall/spelling_history_dialog.h"
#include "desktop/page/race/hall/spelling_rule_dialog.h"
#include "desktop/page/race/hall/spelling_search_dialog.h"
#include "desktop/page/race/hall/spelling_setting_dialog.h"
#include "desktop/page/setting/theme_style_view.h"
#include "desktop/page/setting/vm/theme_style_view_vm.h"
#include "desktop/window/exit_confirm_dialog.h"
#include "layout_check.h"
#include "module/book/book_manager.h"
#include "module/book/chapter_manager.h"
#include "module/sync/manager/sync_manager.h"
#include "module/write/write_feature_registry.h"
#include "road_driver.h"
#include "road_steps.h"
#include "testkit/app_service/fake_app_service.h"
#include "tool/resource/app_font_manager.h"
#include "tool/route/routes.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/app_themes.h"
#include "tool/theme/theme_provider.h"
#include "widget/button/stable_btn.h"
#include "widget/button/toggles.h"
#include "widget/dialog/base_dialog.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/dialog/text_input_dialog.h"
#include "widget/route/local_route.h"
#include "widget/route/navigator_view.h"
#include "widget/seek/advanced_seek_bar.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTabWidget>
#include <QToolButton>
#include <QWindow>

#include <cstdio>

namespace {

using layout_check::Problem;
using road_steps::writePage;

// Walked in the night theme (a third argument "night", for the pictures; the faults are the same).
bool atNight = false;

// Does nothing by day, so the walk then keeps whatever theme the program started in. Both walks
// await it before their first reading, because a theme changed later would leave the pictures
// mixed.
QCoro::Task<> takeTheTheme(RoadDriver &road)
{
    // Without the night argument the coroutine ends here and no theme is set.
    if (!atNight)
        co_return;
    AppThemes::setThemeMode(QStringLiteral("night"));
    co_await road.waitFor([] { return ThemeProvider::instance()->currentId() == QStringLiteral("night"); },
        QStringLiteral("the night theme is in use"));
}

// As long as a book's name may be (20 characters).
const QString kBookName = QStringLiteral("长夜将明：一座城与一个夜晚的漫长追寻之路");

// Faults the walk finds by design, each with its reason: the screen (any when empty), a part of the
// widget's place, the kind, and why it is right as it is.
struct Allowed
{
    const char *screen;
    // Matched as a part of the problem's place, not the whole of it, so an entry also covers
    // widgets deeper down whose path runs through it. Keep it long enough to name one spot.
    const char *where;
    // Compared whole with the problem's kind: a widget allowed to be "outside" is still a fault
    // when it is "cut" or "covered".
    const char *kind;
    const char *reason;
};

// Searched from the top, and the first entry that fits gives the reason printed in the report. An
// entry with an empty screen silences its place on all screens, so a new one should be as narrow
// as its reason.
const Allowed allowed[] = {
    {"", "WriteCenterArea#CenterArea/WriteFooterBar#WriteFooter", "outside",
        "the footer runs 10 px under each shown side column, as the writing page is laid out; the centre "
        "area cuts it at its edges, where the footer has only its margin"},
    {"", "WriteCenterArea#CenterArea/QWidget#FooterLine", "outside",
        "the footer's top line, as long as the footer"},
    {"", "WriteSplitHandle#qt_splithandle_/QToolButton#ContentsToggle", "outside",
        "the 12 x 24 collapse tab rides on the 11 px divider, one pixel wider by design"},
    {"", "WriteSplitHandle#qt_splithandle_/QToolButton#PluginToggle", "outside",
        "the 12 x 24 collapse tab rides on the 11 px divider, one pixel wider by design"},
    {"", "WriteSettingDialog/TextMore", "covered",
        "the first-use guide lies over the dialog's column until its button is pressed"},
};

// `reason` is written only when an entry fits and must not be null; on false it is left as it was.
bool isAllowed(const Problem &problem, QString *reason)
{
    for (const Allowed &entry : allowed) {
        // All three tests must hold. A problem at
        // ".../WriteSplitHandle#qt_splithandle_/QToolButton#PluginToggle" of kind "outside" passes
        // on any screen, since the entry's screen is empty and its place is contained; the same
        // place with kind "covered" falls through to false.
        if ((*entry.screen && problem.screen != QString::fromUtf8(entry.screen))
            || !problem.where.contains(QString::fromUtf8(entry.where))
            || problem.kind != QLatin1String(entry.kind))
            continue;
        *reason = QString::fromUtf8(entry.reason);
        return true;
    }
    return false;
}

// The screens walked and what was found on them.
class Walk
{
public:
    // `phase` heads the names of the pictures.
    Walk(RoadDriver &road, QString phase)
        : _road(road)
        , _phase(std::move(phase))
    { }

    // Reads the screen under `root` once it has settled, and keeps its picture.
    QCoro::Task<> look(QString screen, QWidget *root, QStringList skip = {})
    {
        // `root` is a plain pointer taken before this wait, so the widget must outlive it. Callers
        // wait until a page or dialog is ready first; this pause is for what still moves after
        // that.
        co_await _road.settle(450);
        // Callers pass on what a search gave them, which may be null. Failing here names the
        // screen instead of crashing in the reading.
        if (!root)
            throw RoadFailure(("nothing to look at for " + screen).toStdString());
        // Printed and flushed before the reading starts, so that a crash or a hang inside it still
        // leaves the screen's name as the last line of the output.
        std::printf("reading %s\n", qPrintable(screen));
        std::fflush(stdout);
        // Added to the caller's own list on each reading, so these two are left out of windows,
        // pages and dialogs alike, together with what they hold.
        skip << QStringLiteral("toast") << QStringLiteral("loadingMask");
        // Problems are only gathered here. The walk goes on to its last screen and `report`
        // decides at the end, so one run shows the faults of all the screens it reached.
        _problems.append(layout_check::inspect(root, screen, skip));
        // Added before the file name is built, because the list's size is the picture's number:
        // the first screen is 01.
        _screens << screen;
        // The guest walk's first screen gives "/layout_guest_01_书架.png". A slash in a screen's
        // name would be taken for a folder, so "登录/forget_password" becomes "登录_forget_password"
        // in the file name; the replacement works on a copy and the report keeps the real name.
        const QString file = QStringLiteral("/layout_%1%2_%3.png")
                                 .arg(_phase)
                                 .arg(_screens.size(), 2, 10, QLatin1Char('0'))
                                 .arg(QString(screen).replace(QLatin1Char('/'), QLatin1Char('_')));
        // The picture shows the whole top-level window even when only a page or a card in it was
        // read, so the surroundings can be seen too.
        root->window()->grab().save(_road.shotFolder() + file);
    }

    // The whole window, when no dialog is open.
    QCoro::Task<> lookAtWindow(QString screen)
    {
        // The skip list leaves out the layer named DialogLayer with its contents, so only the
        // window below it is read. `look` takes its arguments by value, so they live on in its own
        // frame after the temporaries here are gone.
        auto looking = look(std::move(screen), RoadDriver::programWindow(), {QStringLiteral("DialogLayer")});
        co_await std::move(looking);
    }

    // Opens a dialog with `trigger`, reads it, and closes it again.
    QCoro::Task<> lookAtDialog(QString screen, std::function<void()> trigger)
    {
        // The dialogs open beforehand are noted so that the new one can be told from them. This
        // matters when one dialog opens another, as the debug tools do from the application
        // information.
        QSet<BaseDialog *> before;
        for (BaseDialog *open : openDialogs())
            before.insert(open);
        // Must come after the snapshot: a dialog that opens at once inside the trigger would
        // otherwise count as an old one, and the wait below would not find it.
        trigger();
        // A QPointer turns null when its dialog is deleted, which the steps after the reading rely
        // on.
        QPointer<BaseDialog> found;
        auto opened = [&before, &found] {
            for (BaseDialog *open : openDialogs()) {
                // An open dialog that is not ready yet keeps the wait going, so it is not read
                // half filled. Should several new ones be ready in the same pass, the last one
                // seen is taken.
                if (!before.contains(open) && open->isReady())
                    found = open;
            }
            return !found.isNull();
        };
        // The road's wait keeps a reference to what it waits for.
        const QString opensWhat = QStringLiteral("the dialog opens: ") + screen;
        auto opening = _road.waitFor(opened, opensWhat);
        co_await std::move(opening);
        // If the dialog has gone since the wait ended, this passes null and `look` fails with the
        // screen's name.
        auto looking = look(screen, found.data());
        co_await std::move(looking);
        // The dialog may have closed by itself while it was read; then there is nothing left to
        // dismiss.
        if (found)
            found->dismiss();
        // A deleted dialog and one that merely reports itself closed both count, so the wait does
        // not depend on when the object is destroyed.
        auto closed = [&found] { return found.isNull() || !found->isOpen(); };
        const QString closesWhat = QStringLiteral("the dialog closes: ") + screen;
        auto closing = _road.waitFor(closed, closesWhat);
        co_await std::move(closing);
        // A further pause after closing, so that what remains of this dialog on the screen does
        // not show in the next reading.
        co_await _road.settle(350);
    }

    // Goes through all the widgets of the application rather than the window's children, so a
    // dialog is found whatever its parent is. Dialogs that are open but hidden are left out.
    static QList<BaseDialog *> openDialogs()
    {
        QList<BaseDialog *> open;
        for (QWidget *widget : QApplication::allWidgets()) {
            auto *dialog = qobject_cast<BaseDialog *>(widget);
            if (dialog && dialog->isOpen() && dialog->isVisible())
                open << dialog;
        }
        return open;
    }

    // Every fault once (the first screen it showed on), allowed ones marked with their reason; fails
    // when one is not allowed.
    void report() const
    {
        int faults = 0;
        QSet<QString> seen;
        for (const Problem &problem : _problems) {
            // The screen and the measured numbers are not part of the key. A footer fault met on
            // five writing screens is therefore one line and one fault, while the same widget with
            // another text counts anew.
            const QString key
                = problem.where + QLatin1Char('|') + problem.kind + QLatin1Char('|') + problem.text;
            if (seen.contains(key))
                continue;
            // Allowed problems are entered as well, so each of them is printed once too.
            seen.insert(key);
            QString reason;
            if (isAllowed(problem, &reason)) {
                std::printf("allowed: %s -- %s\n", qPrintable(problem.line()), qPrintable(reason));
            } else {
                // Allowed problems do not raise the count. With four problems of which two are the
                // same and one is allowed, the report ends with 1 fault.
                ++faults;
                std::printf("FAULT: %s\n", qPrintable(problem.line()));
            }
        }
        std::printf("%d screens read, %d faults\n", int(_screens.size()), faults);
        std::fflush(stdout);
        // Thrown only after the whole list is printed and flushed, so the failure's message can
        // point to the lines above it.
        if (faults > 0)
            throw RoadFailure(std::to_string(faults) + " layout faults (listed above)");
    }

private:
    // Only a reference: the driver must outlive the walk. Both walks are locals of a coroutine
    // that was handed the driver.
    RoadDriver &_road;
    QString _phase;
    // All that was found, in the order of the screens, with repeats and allowed problems still in
    // it; `report` sorts them out.
    QList<Problem> _problems;
    // Its size numbers the pictures and gives the total in the report, so a screen read twice
    // counts twice.
    QStringList _screens;
};

// What the guest walk made for itself, handed by value to the steps that open dialogs and pages
// for this book and chapter.
struct Library
{
    // Zero until `makeTheLibrary` has created the book.
    std::int64_t bookId = 0;
    std::int64_t chapterId = 0;
};

QCoro::Task<Library> makeTheLibrary()
{
    Library library;
    // The longest name a book may have is used on purpose: a title that fits with it fits with
    // shorter ones.
    auto creating = bookManager().create(
        kBookName, FileValue {}, QStringLiteral("一座城，一个夜晚，一场没有尽头的追寻。"));
    const DocumentSpecialClient book = co_await std::move(creating);
    library.bookId = book.id;
    // The book has to be finished first, because the chapter is created under its id.
    auto chapter = chapterManager().createNewChapter(book.id, 0, QStringLiteral("第一章 城门"),
        QStringLiteral("夜色渐深，城门将闭，他加快了脚步。"), true, 16);
    const DocumentSpecialClient made = co_await std::move(chapter);
    library.chapterId = made.id;
    co_return library;
}

QCoro::Task<> homeTabs(RoadDriver &road, Walk &walk)
{
    // Creating the book and showing it are two steps. Without this wait the first reading could
    // catch a shelf that is still empty.
    co_await road.waitFor([] { return road_steps::row(BookshelfItemModel::Kind::book) >= 0; },
        QStringLiteral("the book is on the shelf"));
    auto shelf = walk.lookAtWindow(QStringLiteral("书架"));
    co_await std::move(shelf);
    // Indexed by the menu's entry number, so the order must follow the menu's. The names only
    // label the readings and the waits.
    const QStringList tabs {
        QStringLiteral("书架"), QStringLiteral("数据统计"), QStringLiteral("拼字"), QStringLiteral("设置")};
    // Starts at 1, since the shelf was read above, and ends with the settings tab, which
    // `settingsPanes` needs to find open. Entry 4 is no tab: the member walk presses it to open a
    // dialog.
    for (int tab = 1; tab < 4; ++tab) {
        co_await road.click(RoadDriver::find<MenuList>()->entry(tab));
        auto shown = [tab] { return RoadDriver::find<MenuList>()->currentIndex() == tab; };
        const QString what = QStringLiteral("the home tab shows: ") + tabs[tab];
        auto showing = road.waitFor(shown, what);
        co_await std::move(showing);
        // The menu's index changes on the click, before the figures have to be there, so this tab
        // needs a second wait for its contents.
        if (tab == 1) {
            co_await road.waitFor(
                [] {
                    auto *statistics = RoadDriver::find<WriteDataView>();
                    return statistics && statistics->isReady();
                },
                QStringLiteral("the statistics are read"));
        }
        auto looking = walk.lookAtWindow(tabs[tab]);
        co_await std::move(looking);
        if (tab == 1) {
            // Scrolled to its end: the time-of-day chart and the overview.
            auto *scroll = RoadDriver::find<WriteDataView>()->findChild<QScrollArea *>();
            // Only what shows is looked at, so the lower part of the statistics needs a reading of
            // its own with the scroll bar at its maximum.
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            auto end = walk.lookAtWindow(QStringLiteral("数据统计·底部"));
            co_await std::move(end);
        }
    }
}

// A row of the settings tab, and the pane it shows once that is ready.
template<typename P> QCoro::Task<> openPane(RoadDriver &road, QString row)
{
    // The settings tab must be showing, and `row` must be the row's text as the tab knows it. `P`
    // has to be the pane that this row opens, or the wait below cannot end well.
    co_await road.click(RoadDriver::find<MineView>()->row(row));
    auto ready = [] {
        // Looked up anew on each try, because the pane may not exist until the click has been
        // handled.
        P *pane = RoadDriver::find<P>();
        return pane && pane->isReady();
    };
    const QString what = QStringLiteral("the pane shows: ") + row;
    auto showing = road.waitFor(ready, what);
    co_await std::move(showing);
}

// Starts from the settings tab that `homeTabs` left open. It changes the program's font for one
// reading and puts it back, since the later screens are to be read in the program's own font.
QCoro::Task<> settingsPanes(RoadDriver &road, Walk &walk)
{
    auto stylePane = openPane<ThemeStyleView>(road, QStringLiteral("个性化设置"));
    co_await std::move(stylePane);
    // The pane can be ready before the font list is filled. The list must not be empty when a font
    // is taken from it further down.
    co_await road.waitFor([] { return !RoadDriver::find<ThemeStyleView>()->vm()->systemFonts().isEmpty(); },
        QStringLiteral("the system fonts are listed"));
    auto plain = walk.lookAtWindow(QStringLiteral("个性化设置"));
    co_await std::move(plain);
    // Every row open: the typing sounds, the text scale, and a system font picked.
    co_await road.click(RoadDriver::find<ThemeStyleView>()->soundBox());
    co_await road.waitFor([] { return RoadDriver::find<ThemeStyleView>()->soundRows()->isVisible(); },
        QStringLiteral("the typing-sound rows show"));
    // Of the changes made here only the font is put back; this box and the typing-sound box stay
    // as clicked for the rest of the walk.
    co_await road.click(RoadDriver::find<ThemeStyleView>()->followSystemScaleBox());
    co_await road.waitFor([] { return RoadDriver::find<ThemeStyleView>()->scaleBar()->isVisible(); },
        QStringLiteral("the text-scale slider shows"));
    ThemeStyleViewVm *style = RoadDriver::find<ThemeStyleView>()->vm();
    // Remembered before the change, as it is the only record of the font to go back to.
    const FontInfo programFont = AppFontManager().getAppFont();
    // Takes the second font, or the first when there is just one: with 1 font the index is min(1,
    // 0) = 0, with 40 it is min(1, 39) = 1. An empty list would give -1, which the wait above
    // rules out.
    style->useAppFont(style->systemFonts().at(qMin<qsizetype>(1, style->systemFonts().size() - 1)));
    co_await road.waitFor(
        [] {
            // Looked up again and tested for null and readiness, so the wait also holds if the
            // pane is rebuilt in the new font.
            auto *page = RoadDriver::find<ThemeStyleView>();
            return page && page->isReady() && page->systemFontRadio()->selected();
        },
        QStringLiteral("a system font is the program's font"));
    auto opened = walk.lookAtWindow(QStringLiteral("个性化设置·系统字体"));
    co_await std::move(opened);
    // The other screens in the program's own font.
    RoadDriver::find<ThemeStyleView>()->vm()->useAppFont(programFont);
    // The radio button is the sign that the change back has reached the pane; leaving earlier
    // could carry the system font into the next reading.
    co_await road.waitFor([] { return !RoadDriver::find<ThemeStyleView>()->systemFontRadio()->selected(); },
        QStringLiteral("the program's font is back"));

    auto aboutPane = openPane<AboutUsView>(road, QStringLiteral("关于墨岚"));
    co_await std::move(aboutPane);
    auto about = walk.lookAtWindow(QStringLiteral("关于墨岚"));
    co_await std::move(about);
    // The trigger is a plain function and cannot await, so the task of `appInfo` is let run on its
    // own while the dialog is read and dismissed.
    auto info = walk.lookAtDialog(QStringLiteral("应用信息"),
        [] { detachLogged(RoadDriver::find<AboutUsView>()->appInfo(), QStringLiteral("road.appInfo")); });
    co_await std::move(info);
    // The debug tools, behind the information's second button.
    detachLogged(RoadDriver::find<AboutUsView>()->appInfo(), QStringLiteral("road.appInfo"));
    co_await road.waitFor([] { return RoadDriver::find<ConfirmDialog>() != nullptr; },
        QStringLiteral("the application information shows"));
    // The information dialog has to be open and visible by now. `lookAtDialog` then counts it
    // among the dialogs already there and takes the debug tools as the new one.
    co_await road.settle(400);
    auto tools = walk.lookAtDialog(
        QStringLiteral("调试工具"), [] { RoadDriver::find<ConfirmDialog>()->confirmButton()->press(); });
    co_await std::move(tools);
}

QCoro::Task<> shelfDialogs(RoadDriver &road, Walk &walk, Library library)
{
    // `settingsPanes` ended on the settings tab, while the book's row and, later, opening the book
    // need the shelf.
    co_await road.click(RoadDriver::find<MenuList>()->entry(0));
    co_await road.waitFor([] { return RoadDriver::find<MenuList>()->currentIndex() == 0; },
        QStringLiteral("the bookshelf shows again"));
    // No pointer to the dialog is kept here or in the triggers below: the walk finds it among the
    // open dialogs and dismisses it. Without a book this class is read as the new-book dialog; the
    // last reading of this function gives it one.
    auto create = walk.lookAtDialog(
        QStringLiteral("新建书籍"), [] { (new BookProfileDialog(std::nullopt))->open(); });
    co_await std::move(create);
    const std::int64_t bookId = library.bookId;
    auto info
        = walk.lookAtDialog(QStringLiteral("书籍信息"), [bookId] { (new BookInfoDialog(bookId))->open(); });
    co_await std::move(info);
    // The callback does nothing, because the dialog is only read and dismissed.
    auto group = walk.lookAtDialog(QStringLiteral("新建分组"),
        [] { (new BookGroupEditDialog(QStringLiteral("新建分组"), [](QString) {}))->open(); });
    co_await std::move(group);
    // The row is dereferenced without a check: it relies on the book being on the shelf, which
    // `homeTabs` waited for. The copy keeps the dialog's data independent of the list.
    const BookshelfBookVo book
        = *road_steps::shelf()->vm()->items()->book(road_steps::row(BookshelfItemModel::Kind::book));
    auto edit
        = walk.lookAtDialog(QStringLiteral("书籍设置"), [book] { (new BookProfileDialog(book))->open(); });
    co_await std::move(edit);
}

// Opens the book and leaves it open, since `moreWriting` goes on from the same page.
QCoro::Task<> writingPage(RoadDriver &road, Walk &walk, Library library)
{
    co_await road_steps::openTheBook(road);
    auto page = walk.lookAtWindow(QStringLiteral("码字页"));
    co_await std::move(page);
    // The side panel's tabs, the outline list among them.
    const QList<QToolButton *> tabs = writePage()->pluginView()->tabButtons();
    for (QToolButton *tab : tabs) {
        // A hidden tab cannot be clicked as an author would click it, so it is passed over and has
        // no reading.
        if (!tab->isVisible())
            continue;
        // A tab with an icon alone is named by its tooltip. Line breaks are taken out because the
        // name goes into a printed line and a file name.
        const QString name = (tab->text().isEmpty() ? tab->toolTip() : tab->text()).remove(QLatin1Char('\n'));
        co_await road.click(tab);
        auto looking = walk.lookAtWindow(QStringLiteral("码字页·") + name);
        co_await std::move(looking);
    }
    // The editor is reached from the outline list, so this part is passed over when no such page
    // is found after the tabs were clicked.
    if (RoadDriver::find<OutlineHomePage>()) {
        // The window holds many tool buttons, so the search picks this one by its object name.
        QToolButton *add = RoadDriver::find<QToolButton>(
            [](QToolButton *button) { return button->objectName() == QStringLiteral("OutlineAdd"); });
        co_await road.click(add);
        co_await road.waitFor(
            [] {
                auto *editor = RoadDriver::find<EditOutlinePage>();
                return editor && editor->isReady();
            },
            QStringLiteral("the outline editor shows"));
        auto editor = walk.lookAtWindow(QStringLiteral("码字页·大纲编辑"));
        co_await std::move(editor);
    }

    detachLogged(WorkspaceSettingPage::goTo(), QStringLiteral("road.workspace"));
    // This wait, not the end of the detached `goTo`, tells that the page is up.
    co_await road.waitFor(
        [] {
            auto *workspace = RoadDriver::find<WorkspaceSettingPage>();
            return workspace && workspace->isReady();
        },
        QStringLiteral("the workspace layout page shows"));
    // Over the writing page, which shows through around its panel.
    auto workspace = walk.look(QStringLiteral("工作区"), RoadDriver::find<WorkspaceSettingPage>());
    co_await std::move(workspace);
    // The count test passes over tab widgets with a single tab. If none has more, the second
    // reading is left out without a failure.
    if (auto *pages = RoadDriver::find<QTabWidget>([](QTabWidget *tabs) { return tabs->count() > 1; })) {
        pages->setCurrentIndex(1);
        auto second = walk.look(
            QStringLiteral("工作区·") + pages->tabText(1), RoadDriver::find<WorkspaceSettingPage>());
        co_await std::move(second);
    }
    // The page is left through its own view model, and the wait below makes sure it is gone before
    // dialogs are opened over the writing page.
    RoadDriver::find<WorkspaceSettingPage>()->vm()->back();
    co_await road.waitFor([] { return RoadDriver::find<WorkspaceSettingPage>() == nullptr; },
        QStringLiteral("the workspace layout page closes"));

    // Runs over the dialog's tab constants with both ends included, so it relies on them being
    // consecutive and on the titles using the same numbers.
    for (int tab = WriteSettingDialog::basic; tab <= WriteSettingDialog::hotkey; ++tab) {
        auto setting
            = walk.lookAtDialog(QStringLiteral("码字设置·") + WriteSettingDialog::tabTitles().value(tab),
                [tab] { (new WriteSettingDialog(tab))->open(); });
        co_await std::move(setting);
    }
    const std::int64_t bookId = library.bookId;
    auto quick = walk.lookAtDialog(
        QStringLiteral("快捷输入管理"), [bookId] { (new WriteQuickInputManagerDialog(bookId))->open(); });
    co_await std::move(quick);
    auto names
        = walk.lookAtDialog(QStringLiteral("章节名格式"), [] { (new ChapterNameFormatDialog)->open(); });
    co_await std::move(names);
    auto help = walk.lookAtDialog(QStringLiteral("同步说明"), [] { (new SyncCloudHelpDialog)->open(); });
    co_await std::move(help);
    // These features are started by id through the page's engine, as opposed to a dialog built
    // here. Each must open a dialog, or `lookAtDialog` waits in vain; features that switch
    // something on the page are handled in `moreWriting`.
    for (const QString &id : {QStringLiteral("chapterInfo"), QStringLiteral("wordsInfo"),
             QStringLiteral("openRandomName"), QStringLiteral("openSensitive")}) {
        auto feature = walk.lookAtDialog(QStringLiteral("码字页·") + id, [id] {
            detachLogged(writePage()->vm()->engine().execute(WriteFeatureRegistry::feature(id)),
                QStringLiteral("road.execute"));
        });
        co_await std::move(feature);
    }
}

// A page of the root navigator over the writing page: read alone, then left.
template<typename P>
QCoro::Task<> lookAtRoutePage(RoadDriver &road, Walk &walk, QString screen, std::function<void()> open)
{
    // `open` starts the navigation and returns at once; the page is awaited below. `P` must have
    // `isReady` and be the page that `open` leads to.
    open();
    auto ready = [] {
        P *page = RoadDriver::find<P>();
        return page && page->isReady();
    };
    const QString what = QStringLiteral("the page shows: ") + screen;
    auto showing = road.waitFor(ready, what);
    co_await std::move(showing);
    // Only the page itself is the root, so the writing page behind it adds no problems to this
    // screen.
    auto looking = walk.look(screen, RoadDriver::find<P>());
    co_await std::move(looking);
    // Goes back by one route, so the page must be the topmost one at this point.
    Routes::routeBack();
    // The page must no longer be found, not just be covered, before the next one is opened; a
    // leftover of the same type could be mistaken for a new page.
    auto gone = [] { return RoadDriver::find<P>() == nullptr; };
    const QString goneWhat = QStringLiteral("the page closes: ") + screen;
    auto closing = road.waitFor(gone, goneWhat);
    co_await std::move(closing);
    co_await road.settle(300);
}

QCoro::Task<> moreWriting(RoadDriver &road, Walk &walk, Library library)
{
    const std::int64_t bookId = library.bookId;
    const std::int64_t chapterId = library.chapterId;
    // Filled by hand instead of being read back, with just the fields set below; the dialogs for
    // moving and exporting chapters take it as their input.
    ChapterVo chapter;
    chapter.id = chapterId;
    // Repeats the title given in `makeTheLibrary`; change both together.
    chapter.title = QStringLiteral("第一章 城门");
    chapter.wordCount = 16;
    // The three pages are opened and left one after another, each back to the writing page, which
    // the dialogs below then lie over.
    auto history = lookAtRoutePage<ChapterHistoryPage>(road, walk, QStringLiteral("章节历史"),
        [chapterId] { detachLogged(ChapterHistoryPage::goTo(chapterId), QStringLiteral("road.history")); });
    co_await std::move(history);
    auto trash = lookAtRoutePage<ChapterTrashPage>(road, walk, QStringLiteral("章节回收站"),
        [bookId] { detachLogged(ChapterTrashPage::goTo(bookId), QStringLiteral("road.trash")); });
    co_await std::move(trash);
    auto search = lookAtRoutePage<WriteGlobalSearchPage>(road, walk, QStringLiteral("全文搜索"), [bookId] {
        detachLogged(WriteGlobalSearchPage::goTo({bookId, 0}), QStringLiteral("road.search"));
    });
    co_await std::move(search);

    // Pairs a screen's name with what opens it. The dialogs are opened only when their turn comes,
    // not when the list is built.
    struct Opened
    {
        QString screen;
        std::function<void()> open;
    };
    // The order of this list is the order of the pictures. Ids and the chapter are captured by
    // value, so each entry stands on its own.
    const QList<Opened> dialogs {
        {QStringLiteral("批量管理"), [bookId] { (new ChapterBatchDialog(bookId, {}))->open(); }},
        {QStringLiteral("移动章节"),
            [bookId, chapter] { (new ChapterVolumeDialog(bookId, {chapter}))->open(); }},
        {QStringLiteral("导出章节"), [chapter] { (new ChapterExportDialog({chapter}))->open(); }},
        {QStringLiteral("一键排版"), [bookId] { (new BookComposingDialog(bookId))->open(); }},
        {QStringLiteral("预估稿费"), [bookId] { (new BookFeeDialog(bookId, 0))->open(); }},
        {QStringLiteral("自定义颜色"), [] { (new WriteFontColorCustomDialog)->open(); }},
        {QStringLiteral("文字阴影"), [] { (new WriteFontShadowDialog)->open(); }},
        {QStringLiteral("退出确认"), [] { (new ExitConfirmDialog)->open(); }},
        {QStringLiteral("数据备份"), [] { (new WriteDataBackupDialog)->open(); }},
        {QStringLiteral("修改昵称"), [] { (new ModifyNameDialog(QStringLiteral("墨岚作者")))->open(); }},
        {QStringLiteral("选择生日"), [] { (new PickBirthDateDialog(std::nullopt))->open(); }},
        {QStringLiteral("选择性别"), [] { (new PickSexDialog(QStringLiteral("男")))->open(); }},
    };
    // The list lives in this coroutine's frame, so the reference stays good across the waits
    // inside the loop.
    for (const Opened &entry : dialogs) {
        auto looking = walk.lookAtDialog(entry.screen, entry.open);
        co_await std::move(looking);
    }
    // These two change the writing page instead of opening a dialog, so the window is read. The
    // pause at the start of `look` is the time they have to show.
    for (const QString &id : {QStringLiteral("switchSearch"), QStringLiteral("switchQuickInput")}) {
        detachLogged(writePage()->vm()->engine().execute(WriteFeatureRegistry::feature(id)),
            QStringLiteral("road.execute"));
        auto looking = walk.lookAtWindow(QStringLiteral("码字页·") + id);
        co_await std::move(looking);
        // The same feature a second time switches it back, so that the next one is read on the
        // page as it was before.
        detachLogged(writePage()->vm()->engine().execute(WriteFeatureRegistry::feature(id)),
            QStringLiteral("road.execute"));
        co_await road.settle(300);
    }
}

// The sign-in window over the home frame, at its pages.
QCoro::Task<> signInWindow(RoadDriver &road, Walk &walk)
{
    // The book left open by the writing steps must be closed first, so that the home frame lies
    // behind the sign-in window.
    auto leaving = road_steps::leaveTheBook(road);
    co_await std::move(leaving);
    // Each page is opened as the start of a new sign-in window, so one step back closes the window
    // from either of them.
    for (const QString &page : {QStringLiteral("/"), QStringLiteral("/forget_password")}) {
        detachLogged(LoginRoute::go(page), QStringLiteral("road.signIn"));
        auto ready = [] {
            auto *window = RoadDriver::find<LoginRoute>();
            // Asks the window's own navigator for its top page. A missing window or a top widget
            // that is no BaseState gives null, and the wait goes on.
            auto *shown
                = window ? qobject_cast<BaseState *>(window->localRoute()->view()->topWidget()) : nullptr;
            return shown && shown->isReady();
        };
        const QString what = QStringLiteral("the sign-in window shows ") + page;
        auto showing = road.waitFor(ready, what);
        co_await std::move(showing);
        // Only the card is the root: the home frame around it was read with the tabs. For the
        // first page the screen is named "登录/".
        auto looking = walk.look(QStringLiteral("登录") + page, RoadDriver::find<LoginRoute>()->card());
        co_await std::move(looking);
        Routes::routeBack();
        co_await road.waitFor([] { return RoadDriver::find<LoginRoute>() == nullptr; },
            QStringLiteral("the sign-in window closes"));
        co_await road.settle(300);
    }
}

// Signed in: the settings tab of an account with its panes and dialogs, the race tab and the user
// centre's dialogs, against the run's own app service.
QCoro::Task<> memberScreens(RoadDriver &road)
{
    // A walk of its own with its own report: repeats are dropped within this run, not between the
    // guest and member runs.
    Walk walk(road, QStringLiteral("member_"));
    // The menu is the first sign that the home frame stands; the theme and the sign-in come after
    // it.
    co_await road.waitFor([] { return RoadDriver::find<MenuList>() != nullptr; },
        QStringLiteral("the home frame shows its menu"));
    auto theming = takeTheTheme(road);
    co_await std::move(theming);
    // Made-up account data, built as the service's JSON and turned into the login object by the
    // same `fromJson` that reads an answer.
    const Json login = FakeAppService::loginData(77, std::string(64, 'L'), "墨岚作者", "13800138000", 100);
    auto signingIn = road_steps::signInWithABook(LoginDto::fromJson(login), kBookName);
    co_await std::move(signingIn);
    // Stays on the settings tab until the dialogs are done, because the panes here and some of the
    // triggers below press its rows.
    co_await road.click(RoadDriver::find<MenuList>()->entry(3));
    co_await road.waitFor(
        [] { return RoadDriver::find<MineView>() != nullptr; }, QStringLiteral("the settings tab shows"));
    auto settings = walk.lookAtWindow(QStringLiteral("设置·已登录"));
    co_await std::move(settings);
    auto profilePane = openPane<UserInfoView>(road, QStringLiteral("个人资料"));
    co_await std::move(profilePane);
    auto profile = walk.lookAtWindow(QStringLiteral("个人资料"));
    co_await std::move(profile);
    auto accountPane = openPane<AccountBindPage>(road, QStringLiteral("账号与安全"));
    co_await std::move(accountPane);
    auto account = walk.lookAtWindow(QStringLiteral("账号与安全"));
    co_await std::move(account);
    struct Opened
    {
        QString screen;
        std::function<void()> open;
    };
    // Rows and menu entries are looked up when a trigger runs. They are pressed directly, as a
    // trigger is a plain function and cannot await the road's click.
    const QList<Opened> dialogs {
        {QStringLiteral("会员中心"),
            [] { RoadDriver::find<MineView>()->row(QStringLiteral("会员中心"))->press(); }},
        {QStringLiteral("解救好友"),
            [] { RoadDriver::find<MineView>()->row(QStringLiteral("解救好友"))->press(); }},
        {QStringLiteral("通知"), [] { RoadDriver::find<MenuList>()->entry(4)->press(); }},
        {QStringLiteral("同步空间"), [] { (new SyncCloudDialog(syncManager()))->open(); }},
        {QStringLiteral("灵石商城"), [] { (new StoneShopDialog)->open(); }},
        {QStringLiteral("帮助中心"), [] { (new HelpCenterDialog)->open(); }},
        {QStringLiteral("拼字规则"), [] { (new SpellingRuleDialog)->open(); }},
        {QStringLiteral("拼字设置"), [] { (new SpellingSettingDialog)->open(); }},
        {QStringLiteral("创建房间"), [] { (new SpellingCreateDialog)->open(); }},
        {QStringLiteral("搜索房间"), [] { (new SpellingSearchDialog)->open(); }},
        {QStringLiteral("拼字记录"), [] { (new SpellingHistoryDialog)->open(); }},
    };
    for (const Opened &entry : dialogs) {
        auto looking = walk.lookAtDialog(entry.screen, entry.open);
        co_await std::move(looking);
    }
    // Left until after the dialogs, since it replaces the settings tab whose rows they need.
    co_await road.click(RoadDriver::find<MenuList>()->entry(2));
    co_await road.waitFor([] { return RoadDriver::find<MenuList>()->currentIndex() == 2; },
        QStringLiteral("the race tab shows"));
    auto race = walk.lookAtWindow(QStringLiteral("拼字·已登录"));
    co_await std::move(race);
    // Comes last because it throws when there are faults; a step placed after it would then be
    // missed.
    walk.report();
}

// The order of the steps matters. The book is made before the tabs are read, `homeTabs` ends on
// the settings tab that `settingsPanes` starts from, `shelfDialogs` returns to the shelf so the
// book can be opened, and `signInWindow` closes the book that the two writing steps share.
QCoro::Task<> guestScreens(RoadDriver &road)
{
    Walk walk(road, QStringLiteral("guest_"));
    co_await road.waitFor(
        [] { return road_steps::shelf() != nullptr; }, QStringLiteral("the bookshelf shows"));
    auto theming = takeTheTheme(road);
    co_await std::move(theming);
    auto making = makeTheLibrary();
    // Finished before the first reading, so the shelf is read with a book on it and the later
    // steps have their ids.
    const Library library = co_await std::move(making);
    auto home = homeTabs(road, walk);
    co_await std::move(home);
    auto settings = settingsPanes(road, walk);
    co_await std::move(settings);
    auto shelf = shelfDialogs(road, walk, library);
    co_await std::move(shelf);
    auto writing = writingPage(road, walk, library);
    co_await std::move(writing);
    auto more = moreWriting(road, walk, library);
    co_await std::move(more);
    auto signIn = signInWindow(road, walk);
    co_await std::move(signIn);
    // Reached only if no step failed on the way; a failed wait ends the walk before the gathered
    // problems are listed.
    walk.report();
}

} // namespace

int main(int argc, char **argv)
{
    // The phase is taken only when the shot folder is given as well. `layout_road guest` alone
    // leaves it empty and so ends in the usage line.
    const QString phase = argc > 2 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (phase != QStringLiteral("guest") && phase != QStringLiteral("member")) {
        std::fprintf(stderr, "usage: layout_road guest|member <shot folder> [night]\n");
        // Returned before the application object is made, so a wrong call opens no window.
        return 2;
    }
    // Any other third argument is ignored and the walk runs in the program's theme.
    atNight = argc > 3 && QString::fromLocal8Bit(argv[3]) == QStringLiteral("night");
    QApplication app(argc, argv);
    const QString shots = QString::fromLocal8Bit(argv[2]);
    // The guest run returns here, before the fake service exists and before the host variables are
    // set for the member run.
    if (phase == QStringLiteral("guest"))
        return RoadDriver::runProgram(
            "layout_road guest", shots, [](RoadDriver &road) { return guestScreens(road); });
    // The account's service; the sync service is nowhere (its calls fail, as offline).
    FakeAppService service;
    // The answers are laid down before the program starts, as it may ask for them as soon as it
    // runs. `service` lives until `main` returns and so outlasts the run.
    service.fail("/version/check", 1310, "已是最新版本");
    service.ok("/primary/user/info", {{"wallet", {{"ling", 100}}}});
    service.ok("/spelling/lobby/welcome",
        {{"version", 6}, {"room", nullptr}, {"marquee", nullptr}, {"dialog", nullptr}});
    // An empty list with no next page: the race tab is read without any rooms in it.
    service.ok("/spelling/lobby/rooms", {{"data", Json::array()}, {"next", false}});
    // Both hosts are set before `runProgram`, so the program finds them in its environment from
    // the start.
    qputenv("CORVANE_APP_HOST", service.base().toUtf8());
    qputenv("CORVANE_SYNC_HOST", "http://127.0.0.1:9");
    // The lambda is no coroutine and captures nothing; it only hands on the task of
    // `memberScreens`, so it need not outlive the call.
    return RoadDriver::runProgram(
        "layout_road member", shots, [](RoadDriver &road) { return memberScreens(road); });
}
