/*
 * Builds the shared steps of a walk from RoadDriver's clicks, keys and waits. Widgets are looked
 * up anew at each use instead of being kept, because pages come and go between steps. Most steps
 * act and then wait for a visible result, so the next one starts from a known page. The usual
 * order is sign in, open the book, start a chapter, write, and leave; the theme step starts where
 * the home menu shows and ends on the shelf.
 */
#include "road_steps.h"

#include "desktop/page/home/bookshelf/book_in_group_page.h"
#include "desktop/page/home/bookshelf/bookshelf_display_view.h"
#include "desktop/page/home/bookshelf/bookshelf_list_view.h"
#include "desktop/page/home/bookshelf/vm/bookshelf_display_view_vm.h"
#include "desktop/page/home/menu_list.h"
#include "desktop/page/home/mine/mine_view.h"
#include "desktop/page/home/write/contents/chapter_contents_view.h"
#include "desktop/page/home/write/write_page.h"
#include "desktop/page/setting/theme_style_view.h"
#include "model/account/login_model.h"
#include "module/book/book_manager.h"
#include "road_driver.h"
#include "tool/theme/theme_provider.h"
#include "widget/button/toggles.h"
#include "widget/editor/editor.h"
#include "widget/editor/input_area.h"

#include <QLineEdit>
#include <QPushButton>

namespace road_steps {

// The sign-in is awaited to its end before the book is created, so that the book falls under that
// account. Both arguments are copies held by the coroutine while it is suspended.
QCoro::Task<> signInWithABook(LoginDto login, QString bookName)
{
    auto taking = LoginModel::takeOver(login);
    co_await std::move(taking);
    auto creating = bookManager().create(bookName, FileValue {}, QString());
    co_await std::move(creating);
}

// An open group page takes precedence over any other visible shelf. Null when neither shows, which
// callers have to allow for while a page is changing.
BookshelfDisplayView *shelf()
{
    if (auto *group = RoadDriver::find<BookInGroupPage>())
        return group->displayView();
    return RoadDriver::find<BookshelfDisplayView>();
}

int row(BookshelfItemModel::Kind kind)
{
    BookshelfDisplayView *view = shelf();
    if (!view)
        return -1;
    const BookshelfItemModel *items = view->vm()->items();
    for (int at = 0; at < items->rowCount(); ++at) {
        if (items->kind(at) == kind)
            return at;
    }
    return -1;
}

// Needs a visible shelf and a row that exists. The rectangle is in viewport coordinates, which is
// why openTheBook clicks the viewport and not the view itself.
QRect tileRect(int row)
{
    ShelfItemView *items = shelf()->itemView();
    return items->visualRect(items->model()->index(row, 0));
}

WritePage *writePage()
{
    return RoadDriver::find<WritePage>();
}

QCoro::Task<> openTheBook(RoadDriver &road)
{
    co_await road.waitFor(
        [] { return row(BookshelfItemModel::Kind::book) >= 0; }, QStringLiteral("the book is on the shelf"));
    const QRect tile = tileRect(row(BookshelfItemModel::Kind::book));
    co_await road.click(shelf()->itemView()->viewport(), tile.center());
    // writePage() is null until the page is visible, so it is tested before the editor is asked
    // for.
    co_await road.waitFor([] { return writePage() && writePage()->editor()->isVisible(); },
        QStringLiteral("the writing page opens"));
    co_await road.settle(600);
}

QCoro::Task<> leaveTheBook(RoadDriver &road)
{
    // With several matches the last one is used; with none, `back` stays null and click() throws.
    QWidget *back = nullptr;
    for (QWidget *widget : writePage()->findChildren<QWidget *>()) {
        if (widget->isVisible() && widget->accessibleName() == QStringLiteral("返回"))
            back = widget;
    }
    co_await road.click(back);
    co_await road.waitFor([] { return writePage() == nullptr && RoadDriver::find<MenuList>() != nullptr; },
        QStringLiteral("the home frame shows again"));
}

QCoro::Task<> startAChapter(RoadDriver &road)
{
    co_await road.click(writePage()->contentsView()->newChapterButton());
    // Return goes to whatever holds the focus, so the title field must have it before the key is
    // pressed.
    co_await road.waitFor(
        [] {
            auto *area = RoadDriver::find<InputArea>();
            return area && area->titleField()->hasFocus();
        },
        QStringLiteral("a new chapter opens with the keyboard at its title"));
    co_await road.pressKey(Qt::Key_Return);
}

QCoro::Task<> writeChinese(RoadDriver &road, int characters)
{
    // Five characters at a time, at an author's pace: the editor does not count a burst of commits
    // faster than that (its guard against pasted or scripted text).
    const QStringList phrases {QStringLiteral("夜色渐深了"), QStringLiteral("灯下人未眠"),
        QStringLiteral("仍在码字中"), QStringLiteral("一章又一章")};
    // Each phrase has five characters to match the step, so the count rounds up: 12 gives passes
    // at 0, 5 and 10, and 15 characters. At 20 the index wraps to the first phrase. Together with
    // the two 40 ms pauses inside commitInputMethod, a phrase takes at least 540 ms.
    for (int written = 0; written < characters; written += 5) {
        const QString &phrase = phrases.at((written / 5) % phrases.size());
        co_await road.commitInputMethod(QStringLiteral("pinyin"), phrase);
        co_await road.settle(460);
    }
}

QCoro::Task<> chooseTheme(RoadDriver &road, bool night, QString shot)
{
    co_await road.click(RoadDriver::find<MenuList>()->entry(3));
    co_await road.waitFor(
        [] { return RoadDriver::find<MineView>() != nullptr; }, QStringLiteral("the settings tab shows"));
    co_await road.click(RoadDriver::find<MineView>()->row(QStringLiteral("个性化设置")));
    // The page can be visible before it is ready, so both are awaited before its radio button is
    // used.
    co_await road.waitFor(
        [] {
            auto *page = RoadDriver::find<ThemeStyleView>();
            return page && page->isReady();
        },
        QStringLiteral("the personal settings show"));
    co_await road.click(RoadDriver::find<ThemeStyleView>()->themeRadio(night));
    const QString id = night ? QStringLiteral("night") : QStringLiteral("day");
    // Waiting for the provider's id keeps the picture from showing the former theme. If the theme
    // was already in use, this passes at once.
    co_await road.waitFor([id] { return ThemeProvider::instance()->currentId() == id; },
        QStringLiteral("the theme is in use: ") + id);
    // With `shot` "theme_" and night set, the file is road_theme_night.png.
    road.shot(shot + id);
    co_await road.click(RoadDriver::find<MenuList>()->entry(0));
    co_await road.waitFor([] { return shelf() && shelf()->isVisible(); }, QStringLiteral("the shelf shows"));
    co_await road.settle(300);
}

} // namespace road_steps
