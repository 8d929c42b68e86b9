// The main road of an author in the real window: the first start in a fresh home, and the start
// after it. `main_road <first|again> <shot folder>`; the script runs both phases in one home.
#include "desktop/page/home/bookshelf/book_in_group_page.h"
#include "desktop/page/home/bookshelf/book_move_group_dialog.h"
#include "desktop/page/home/bookshelf/book_profile_dialog.h"
#include "desktop/page/home/bookshelf/bookshelf_display_view.h"
#include "desktop/page/home/bookshelf/bookshelf_item_delegate.h"
#include "desktop/page/home/bookshelf/bookshelf_list_view.h"
#include "desktop/page/home/bookshelf/image_crop_page.h"
#include "desktop/page/home/bookshelf/shelf_text_btn.h"
#include "desktop/page/home/bookshelf/vm/bookshelf_display_view_vm.h"
#include "desktop/page/home/bookshelf/vm/bookshelf_item_model.h"
#include "desktop/page/home/write/contents/chapter_contents_view.h"
#include "desktop/page/home/write/contents/contents_list_model.h"
#include "desktop/page/home/write/write_page.h"
#include "desktop/page/home/write/write_stat_view.h"
#include "road_driver.h"
#include "road_steps.h"
#include "tool/storage/file_dialogs.h"
#include "widget/button/stable_btn.h"
#include "widget/editor/edit_controller.h"
#include "widget/editor/editor.h"
#include "widget/editor/input_area.h"
#include "widget/input/app_input.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

#include <cstdio>

namespace {

using road_steps::openTheBook;
using road_steps::shelf;
using road_steps::tileRect;
using road_steps::writePage;

// The words the author writes on the first start and must find on the second.
const QString kBookName = QStringLiteral("山海记");
// Six characters. Both typed strings are looked for joined, as "第一章的开头abc", so the input method's
// text and the plain keys must land next to each other in the chapter. The six characters are also
// the least that today's word count must show on the second start.
const QString kTypedChinese = QStringLiteral("第一章的开头");
const QString kTypedKeys = QStringLiteral("abc");
// The new chapter's name, typed straight after "新建章" behind the title it is given.
const QString kChapterTitle = QStringLiteral("第一章 开端");
const QString kGroupName = QStringLiteral("都市");

// The platform's picker answers with the cover picture the road made.
class CoverPicker : public FileDialogs
{
public:
    // Keeps a path, not a picture, so the file has to be on disk before the picker's answer is
    // used.
    explicit CoverPicker(QString file)
        : _file(std::move(file))
    { }
    // Answers at once with the stored path and ignores both arguments, so no system dialog opens
    // that the road would have to drive.
    QCoro::Task<std::optional<QStringList>> openFiles(QStringList, bool) override
    {
        co_return QStringList {_file};
    }
    // An empty optional: nothing was chosen to save to.
    QCoro::Task<std::optional<QString>> saveFile(QString, QString) override { co_return std::nullopt; }

private:
    QString _file;
};

// The group tile on the shelf opens the group's page.
QCoro::Task<> openTheGroup(RoadDriver &road)
{
    co_await road.waitFor([] { return road_steps::row(BookshelfItemModel::Kind::group) >= 0; },
        QStringLiteral("the group is on the shelf"));
    // The row is looked up again after the wait, because it is negative until the group is on the
    // shelf and a rectangle can only come from a real row.
    const QRect tile = tileRect(road_steps::row(BookshelfItemModel::Kind::group));
    co_await road.click(shelf()->itemView()->viewport(), tile.center());
    co_await road.waitFor([] { return RoadDriver::find<BookInGroupPage>() != nullptr; },
        QStringLiteral("the group page opens"));
}

// Leaves a home with one book, its cover, one group and one chapter, which againStart reads back.
// Each step waits for the visible result of the one before, and a wrong result ends the road with
// a RoadFailure.
QCoro::Task<> firstStart(RoadDriver &road)
{
    // A negative row means that no tile of that kind is there yet, so this also waits for the
    // shelf itself to fill.
    co_await road.waitFor([] { return road_steps::row(BookshelfItemModel::Kind::create) >= 0; },
        QStringLiteral("the bookshelf shows its create tile"));
    co_await road.settle(400);
    road.shot(QStringLiteral("1_shelf"));
    if (!RoadDriver::find<BookshelfListView>())
        throw RoadFailure("the first start does not show the shelf as a list");

    // Create a book: the create tile's button, a name through the input method, confirm.
    const QRect tile = tileRect(road_steps::row(BookshelfItemModel::Kind::create));
    // createRect is relative to its tile, so the tile's corner is added: with a tile at (20, 30)
    // and a button centre at (50, 60), the click goes to (70, 90).
    const QPoint button = tile.topLeft() + shelf()->delegate()->createRect().center().toPoint();
    co_await road.click(shelf()->itemView()->viewport(), button);
    co_await road.waitFor([] { return RoadDriver::find<BookProfileDialog>() != nullptr; },
        QStringLiteral("the create-book dialog opens"));
    co_await road.settle(400);
    auto *dialog = RoadDriver::find<BookProfileDialog>();
    co_await road.click(dialog->nameInput());
    co_await road.commitInputMethod(QStringLiteral("shanhaiji"), kBookName);

    // A cover of its own: the picked picture is cut on the crop page.
    QImage picture(600, 800, QImage::Format_RGB32);
    // A new QImage holds undefined pixels until it is filled. At 600x800 the picture already has
    // the 3:4 shape of a cover, so the crop can keep all of it.
    picture.fill(QColor(70, 120, 160));
    const QString pictureFile = road.shotFolder() + QStringLiteral("/road_cover_source.png");
    picture.save(pictureFile);
    CoverPicker picker(pictureFile);
    // The dialogs in use are kept so that they can be put back. The picker is a local of this
    // coroutine, so the installed pointer is good only while the coroutine runs.
    FileDialogs *platform = FileDialogs::installed();
    FileDialogs::install(&picker);
    co_await road.click(dialog->customCoverButton());
    // The page alone is not enough: the button that uses the crop is pressed once the cropper
    // exists too.
    co_await road.waitFor(
        [] {
            auto *crop = RoadDriver::find<ImageCropPage>();
            return crop && crop->cropper();
        },
        QStringLiteral("the crop page shows the picked picture"));
    co_await road.settle(400);
    road.shot(QStringLiteral("2_crop_cover"));
    co_await road.click(RoadDriver::find<ImageCropPage>()->useButton());
    // Lambdas with captures are named before they are awaited (GCC 12 destroys their captures twice).
    QPointer<BookProfileDialog> profile(dialog);
    // Three things must hold: the crop page is gone, the dialog still lives, and its cover is a
    // file named "img_...". The picked file is called "road_cover_source.png", so the uncropped
    // pick does not pass. The QPointer turns null if the dialog is deleted between two checks.
    auto coverChosen = [profile] {
        return !RoadDriver::find<ImageCropPage>() && profile
            && QFileInfo(profile->coverFile()).fileName().startsWith(QStringLiteral("img_"));
    };
    auto choosingCover = road.waitFor(coverChosen, QStringLiteral("the cropped cover is chosen"));
    co_await std::move(choosingCover);
    // The cover has been taken over by now, so the road's picker is no longer needed.
    FileDialogs::install(platform);
    road.shot(QStringLiteral("2_create_book"));
    co_await road.click(RoadDriver::findText(QStringLiteral("确定")));
    co_await road.waitFor([] { return RoadDriver::find<BookProfileDialog>() == nullptr; },
        QStringLiteral("the create-book dialog closes"));

    // Into a new group through the book's menu.
    co_await road.waitFor([] { return road_steps::row(BookshelfItemModel::Kind::book) >= 0; },
        QStringLiteral("the book is on the shelf"));
    co_await road.settle(400);
    // Read after the shelf has settled, because the click below is worked out from where the tile
    // stands at this moment.
    const QRect bookTile = tileRect(road_steps::row(BookshelfItemModel::Kind::book));
    co_await road.click(shelf()->itemView()->viewport(),
        bookTile.topLeft() + shelf()->delegate()->optionsRect().center().toPoint());
    co_await road.waitFor([] { return RoadDriver::findText(QStringLiteral("移至分组")) != nullptr; },
        QStringLiteral("the book menu opens"));
    co_await road.click(RoadDriver::findText(QStringLiteral("移至分组")));
    // A fresh home has one entry to move to. The size of 1 seen here is what makes the later size
    // of 2 mean that the new group was added.
    co_await road.waitFor(
        [] {
            auto *move = RoadDriver::find<BookMoveGroupDialog>();
            return move && move->isReady() && move->groupVos().size() == 1;
        },
        QStringLiteral("the move dialog lists the shelf"));
    co_await road.settle(400);
    QPointer<BookMoveGroupDialog> move(RoadDriver::find<BookMoveGroupDialog>());
    co_await road.click(move->newGroupInput());
    co_await road.commitInputMethod(QStringLiteral("dushi"), kGroupName);
    co_await road.click(move->createButton());
    // The list grows from one entry to two when the group is created, and the dialog may be
    // deleted between checks, so the pointer is tested first.
    auto listed = [move] { return move && move->groupVos().size() == 2; };
    auto listing = road.waitFor(listed, QStringLiteral("the new group is listed"));
    co_await std::move(listing);
    // Item 0 is the entry that was there before, item 1 the group just made. The item's rectangle
    // is in viewport coordinates, so the click goes to the viewport and not to the list.
    QListWidget *targets = move->targetList();
    co_await road.click(targets->viewport(), targets->visualItemRect(targets->item(1)).center());
    // An id of zero counts as no group chosen, so the confirm button is not pressed before the
    // click on the list has taken effect.
    auto chosen = [move] { return move && move->chosenGroupId() != 0; };
    auto choosingGroup = road.waitFor(chosen, QStringLiteral("the new group is chosen"));
    co_await std::move(choosingGroup);
    road.shot(QStringLiteral("2_move_to_group"));
    co_await road.click(move->confirmButton());
    // Both halves are needed: the group alone could show while the book still stands beside it on
    // the shelf.
    co_await road.waitFor(
        [] {
            return road_steps::row(BookshelfItemModel::Kind::group) >= 0
                && road_steps::row(BookshelfItemModel::Kind::book) < 0;
        },
        QStringLiteral("the book is in its group"));

    // Open it from its group, make a chapter in the contents tree, name it and write into it
    // straight away: the new chapter has the keyboard, Enter goes from its title to its text.
    co_await openTheGroup(road);
    co_await openTheBook(road);
    road.shot(QStringLiteral("3_write_page"));
    co_await road.click(writePage()->contentsView()->newChapterButton());
    // Any row counts as the new chapter, which works because the book was made a moment ago and
    // has none of its own.
    co_await road.waitFor([] { return writePage()->contentsView()->listModel()->rowCount() > 0; },
        QStringLiteral("the new chapter shows in the contents"));
    // The keyboard must be at the title before the next key is sent, or the space and the name
    // would go elsewhere.
    co_await road.waitFor(
        [] {
            auto *area = RoadDriver::find<InputArea>();
            return area && area->titleField()->hasFocus();
        },
        QStringLiteral("the new chapter opens in the editor with the keyboard at its title"));
    // The editor already holds "第一章" as the title. The space and then "开端", which is section(u' ',
    // 1) of the full title, complete it to "第一章 开端". This works only with the cursor at the end of
    // the given title.
    co_await road.typeKeys(QStringLiteral(" "));
    co_await road.commitInputMethod(QStringLiteral("kaiduan"), kChapterTitle.section(u' ', 1));
    co_await road.pressKey(Qt::Key_Return);
    co_await road.commitInputMethod(QStringLiteral("diyizhang"), kTypedChinese);
    co_await road.typeKeys(kTypedKeys);
    co_await road.settle(200);
    road.shot(QStringLiteral("4_typed"));
    // The text is read from the edit controller and searched for the joined words, so other
    // content around them does not matter. The title below must match exactly.
    const QString content = writePage()->editController()->getSourceContent();
    if (!content.contains(kTypedChinese + kTypedKeys))
        throw RoadFailure(("the editor does not show what was typed: " + content).toStdString());
    const QString title = writePage()->editController()->getTitle();
    if (title != kChapterTitle)
        throw RoadFailure(("the editor does not show the chapter's name as typed: " + title).toStdString());
}

// Works only in a home that firstStart has filled, and types nothing itself. It goes from the
// outside in: group, cover, book, text, title, then the day's figures.
QCoro::Task<> againStart(RoadDriver &road)
{
    co_await road.waitFor([] { return road_steps::row(BookshelfItemModel::Kind::group) >= 0; },
        QStringLiteral("the group is on the shelf after a new start"));
    co_await road.settle(400);
    road.shot(QStringLiteral("5_shelf_again"));
    co_await openTheGroup(road);
    // The group page can be open before its books are listed. A book row found now belongs to the
    // group, since the first start ended with no book directly on the shelf.
    co_await road.waitFor([] { return road_steps::row(BookshelfItemModel::Kind::book) >= 0; },
        QStringLiteral("the book is in its group after a new start"));
    const QString cover
        = shelf()->vm()->items()->book(road_steps::row(BookshelfItemModel::Kind::book))->cover.path;
    // A file that cannot be read gives a null image of size 0x0, which fails the size check as
    // well. The stored size of 480x640 is 3:4 and smaller than the picked 600x800, so the picked
    // file itself would not pass.
    const QImage stored(cover);
    if (!QFileInfo(cover).fileName().startsWith(QStringLiteral("img_")) || stored.size() != QSize(480, 640))
        throw RoadFailure(("the book's cover is not the 3:4 crop on disk: " + cover).toStdString());
    co_await openTheBook(road);
    co_await road.waitFor(
        [] { return writePage()->editController()->getSourceContent().contains(kTypedChinese + kTypedKeys); },
        QStringLiteral("the chapter written on the first start shows its text"), 10000);
    // Checked after the text has shown, so the title read here is that of the loaded chapter.
    if (writePage()->editController()->getTitle() != kChapterTitle)
        throw RoadFailure(
            ("the chapter named on the first start is called " + writePage()->editController()->getTitle())
                .toStdString());
    // The words typed on the first start are in today's figures: the day's typing record was kept.
    co_await road.waitFor(
        [] {
            // The number stands before the first "字": "15字" gives "15" and then 15, and text
            // without a number gives 0. The bound is the six Chinese characters alone, so it does
            // not depend on how "abc" or the title is counted.
            auto *today = RoadDriver::find<WriteStatView>();
            return today && today->text().section(QStringLiteral("字"), 0, 0).toInt() >= kTypedChinese.size();
        },
        QStringLiteral("today's words count what was typed on the first start"), 10000);
    road.shot(QStringLiteral("6_text_again"));
}

// The phase is taken by value so that the coroutine keeps its own copy across its waits. Any word
// other than "first" runs the second start.
QCoro::Task<> walk(RoadDriver &road, QString phase)
{
    if (phase == QLatin1String("first"))
        co_await firstStart(road);
    else
        co_await againStart(road);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: main_road <first|again> <shot folder>\n");
        return 2;
    }
    QApplication app(argc, argv);
    // Arguments arrive in the system's local encoding, so a folder name outside ASCII is converted
    // with it.
    const QString phase = QString::fromLocal8Bit(argv[1]);
    const QString shots = QString::fromLocal8Bit(argv[2]);
    // The lambda is no coroutine itself: it only hands its captured phase to walk, which copies
    // it. The result of the run is the exit code of the program.
    return RoadDriver::runProgram(
        "main_road", shots, [phase](RoadDriver &road) { return walk(road, phase); });
}
