// The home page's kept picture on the road of an author who changes the shelf through its dialogs: the
// picture each start shows before Qt is up is the one the start before it kept last, and it is the home
// page the live window then shows, with the shelf as it was left, by day and by night.
// `home_picture_road <first|again|night> <shot folder>`; the script runs the three phases in one home.
#include "desktop/page/home/bookshelf/book_profile_dialog.h"
#include "desktop/page/home/bookshelf/bookshelf_display_view.h"
#include "desktop/page/home/bookshelf/bookshelf_grid_view.h"
#include "desktop/page/home/bookshelf/bookshelf_item_delegate.h"
#include "desktop/page/home/bookshelf/vm/bookshelf_display_view_vm.h"
#include "desktop/page/home/bookshelf/vm/bookshelf_item_model.h"
#include "desktop/platform/first_frame/first_frame_file.h"
#include "menu_panel/menu_panel.h"
#include "road_driver.h"
#include "road_steps.h"
#include "testkit/kept_picture.h"
#include "tool/theme/theme_provider.h"
#include "widget/button/toggles.h"
#include "widget/input/app_input.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <cstdio>

namespace {

using road_steps::shelf;
using road_steps::tileRect;

QString keptFile()
{
    return QString::fromStdString(FirstFrameFile::path());
}

// The shelf's book of the name, or -1.
int bookRow(const QString &name)
{
    BookshelfDisplayView *view = shelf();
    if (!view)
        return -1;
    const BookshelfItemModel *items = view->vm()->items();
    for (int at = 0; at < items->rowCount(); ++at) {
        if (const auto *book = items->book(at); book && book->name == name)
            return at;
    }
    return -1;
}

// Waits until the shelf shows the books named (apart by spaces) and not those gone.
QCoro::Task<> shelfShows(RoadDriver &road, QString shownNames, QString goneNames = QString())
{
    const QStringList names = shownNames.split(u' ', Qt::SkipEmptyParts);
    const QStringList gone = goneNames.split(u' ', Qt::SkipEmptyParts);
    auto shown = [names, gone] {
        for (const QString &name : names) {
            if (bookRow(name) < 0)
                return false;
        }
        for (const QString &name : gone) {
            if (bookRow(name) >= 0)
                return false;
        }
        return true;
    };
    const QString what = QStringLiteral("the shelf shows ") + names.join(u'、');
    auto showing = road.waitFor(shown, what);
    co_await std::move(showing);
}

// The name in the open book dialog, as the input method commits it, and the dialog confirmed.
QCoro::Task<> nameTheBook(RoadDriver &road, QString pinyin, QString name)
{
    co_await road.waitFor(
        [] {
            auto *dialog = RoadDriver::find<BookProfileDialog>();
            return dialog && dialog->isReady();
        },
        QStringLiteral("the book dialog opens"));
    co_await road.settle(400);
    auto *dialog = RoadDriver::find<BookProfileDialog>();
    co_await road.click(dialog->nameInput());
    // What the name was goes first.
    co_await road.pressKey(Qt::Key_End);
    for (qsizetype left = dialog->nameInput()->text().size(); left > 0; --left)
        co_await road.pressKey(Qt::Key_Backspace);
    co_await road.commitInputMethod(pinyin, name);
    co_await road.click(RoadDriver::findText(QStringLiteral("确定")));
    co_await road.waitFor([] { return RoadDriver::find<BookProfileDialog>() == nullptr; },
        QStringLiteral("the book dialog closes"));
}

// The entry of a book's menu, opened from its options mark.
QCoro::Task<> bookMenu(RoadDriver &road, QString book, QString entry)
{
    const QRect tile = tileRect(bookRow(book));
    co_await road.click(shelf()->itemView()->viewport(),
        tile.topLeft() + shelf()->delegate()->optionsRect().center().toPoint());
    // Lambdas with captures are named before they are awaited (GCC 12 destroys their captures twice).
    auto offered = [entry] { return RoadDriver::findText(entry) != nullptr; };
    // The task reads its message when it gives up: the message outlives it.
    const QString what = QStringLiteral("the book's menu offers ") + entry;
    auto offering = road.waitFor(offered, what);
    co_await std::move(offering);
    co_await road.click(RoadDriver::findText(entry));
}

// The pointer rests on the shelf's blank tile, where it shows nothing, and the keeper is waited for until
// its picture is what the window shows.
QCoro::Task<> keptAsShown(RoadDriver &road, QString step)
{
    const int blank = road_steps::row(BookshelfItemModel::Kind::blank);
    QWidget *viewport = shelf()->itemView()->viewport();
    QTest::mouseMove(
        viewport->window()->windowHandle(), viewport->mapTo(viewport->window(), tileRect(blank).center()));
    auto same = [] {
        const QImage kept = testkit::keptPicture(keptFile());
        return !kept.isNull() && kept == testkit::shownPicture(RoadDriver::programWindow());
    };
    const QString what = QStringLiteral("the home page is kept as it shows, ") + step;
    auto keeping = road.waitFor(same, what, 30000);
    co_await std::move(keeping);
    road.shot(QStringLiteral("home_picture_kept_") + step);
}

// What the starter showed before Qt was up is what the live window shows once the home page is there.
QCoro::Task<> startsAsKept(RoadDriver &road, QImage starter, QString step)
{
    if (starter.isNull())
        throw RoadFailure("the last start kept no picture of the home page for this one");
    starter.save(
        road.shotFolder() + QStringLiteral("/road_home_picture_starter_") + step + QStringLiteral(".png"));
    auto same = [starter] {
        QWidget *window = RoadDriver::programWindow();
        return window && testkit::shownPicture(window) == starter;
    };
    const QString what = QStringLiteral("the live window shows the picture the start showed, ") + step;
    auto showing = road.waitFor(same, what, 30000);
    co_await std::move(showing);
    road.shot(QStringLiteral("home_picture_live_") + step);
}

// By day, in a fresh home: two books made and one renamed, each through its dialog, and the shelf shown as
// a grid.
QCoro::Task<> firstStart(RoadDriver &road)
{
    co_await road.waitFor([] { return road_steps::row(BookshelfItemModel::Kind::create) >= 0; },
        QStringLiteral("the shelf shows its create tile"));
    co_await road.settle(400);
    const QRect create = tileRect(road_steps::row(BookshelfItemModel::Kind::create));
    co_await road.click(shelf()->itemView()->viewport(),
        create.topLeft() + shelf()->delegate()->createRect().center().toPoint());
    co_await nameTheBook(road, QStringLiteral("shanhaiji"), QStringLiteral("山海记"));
    co_await shelfShows(road, QStringLiteral("山海记"));

    co_await road.click(RoadDriver::findText(QStringLiteral("更多操作")));
    co_await road.waitFor([] { return RoadDriver::findText(QStringLiteral("新建书籍")) != nullptr; },
        QStringLiteral("the more-actions menu opens"));
    co_await road.click(RoadDriver::findText(QStringLiteral("新建书籍")));
    co_await nameTheBook(road, QStringLiteral("changyexing"), QStringLiteral("长夜行"));
    co_await shelfShows(road, QStringLiteral("山海记 长夜行"));

    co_await bookMenu(road, QStringLiteral("山海记"), QStringLiteral("书籍设置"));
    co_await nameTheBook(road, QStringLiteral("shanhaijing"), QStringLiteral("山海经"));
    co_await shelfShows(road, QStringLiteral("山海经 长夜行"), QStringLiteral("山海记"));
    co_await keptAsShown(road, QStringLiteral("day_list"));

    // Later, the grid, through the switch of "更多操作", whose menu stays open until a click beside it.
    co_await road.click(RoadDriver::findText(QStringLiteral("更多操作")));
    co_await road.waitFor([] { return RoadDriver::find<TextSwitch>() != nullptr; },
        QStringLiteral("the more-actions menu shows its switch"));
    co_await road.click(RoadDriver::find<TextSwitch>());
    co_await road.waitFor([] { return RoadDriver::find<BookshelfGridView>() != nullptr; },
        QStringLiteral("the shelf shows as a grid"));
    QWidget *beside = shelf()->itemView()->viewport();
    co_await road.click(beside, QPoint(20, beside->height() - 20));
    co_await road.waitFor(
        [] { return !MenuPanel::openIn(RoadDriver::programWindow()); }, QStringLiteral("the menu closes"));
    co_await shelfShows(road, QStringLiteral("山海经 长夜行"));
    co_await keptAsShown(road, QStringLiteral("day_grid"));
}

// The start after it shows that shelf; switched to night, one book goes to the trash through its menu.
QCoro::Task<> againStart(RoadDriver &road, QImage starter)
{
    co_await shelfShows(road, QStringLiteral("山海经 长夜行"));
    co_await startsAsKept(road, starter, QStringLiteral("day"));

    co_await road_steps::chooseTheme(road, true, QStringLiteral("home_picture_settings_"));
    co_await bookMenu(road, QStringLiteral("长夜行"), QStringLiteral("删除书籍"));
    co_await road.waitFor([] { return RoadDriver::findText(QStringLiteral("确定")) != nullptr; },
        QStringLiteral("the delete question shows"));
    co_await road.settle(400);
    co_await road.click(RoadDriver::findText(QStringLiteral("确定")));
    co_await shelfShows(road, QStringLiteral("山海经"), QStringLiteral("长夜行"));
    co_await keptAsShown(road, QStringLiteral("night"));
}

// The start after that one shows the night's shelf.
QCoro::Task<> nightStart(RoadDriver &road, QImage starter)
{
    co_await shelfShows(road, QStringLiteral("山海经"), QStringLiteral("长夜行"));
    if (ThemeProvider::instance()->currentId() != QStringLiteral("night"))
        throw RoadFailure("the program did not start in the night theme");
    co_await startsAsKept(road, starter, QStringLiteral("night"));
}

QCoro::Task<> walk(RoadDriver &road, QString phase, QImage starter)
{
    if (phase == QLatin1String("first"))
        co_await firstStart(road);
    else if (phase == QLatin1String("again"))
        co_await againStart(road, starter);
    else
        co_await nightStart(road, starter);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: home_picture_road <first|again|night> <shot folder>\n");
        return 2;
    }
    QApplication app(argc, argv);
    const QString phase = QString::fromLocal8Bit(argv[1]);
    const QString shots = QString::fromLocal8Bit(argv[2]);
    // What the starter puts on screen before Qt is up: the picture the last start kept, read before this
    // start keeps its own.
    const QImage starter = testkit::keptPicture(keptFile());
    return RoadDriver::runProgram("home_picture_road", shots,
        [phase, starter](RoadDriver &road) { return walk(road, phase, starter); });
}
