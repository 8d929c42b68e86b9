// The statistics, settings and backup road of an author in the real window, in a fresh home: words
// typed into a chapter show in "数据统计", a snapshot taken in "数据备份" shows in its list, and
// choosing "夜间模式" in "设置" repaints the window. `mine_road <shot folder>`.
#include "desktop/page/home/bookshelf/bookshelf_display_view.h"
#include "desktop/page/home/bookshelf/bookshelf_item_delegate.h"
#include "desktop/page/home/bookshelf/vm/bookshelf_display_view_vm.h"
#include "desktop/page/home/bookshelf/vm/bookshelf_item_model.h"
#include "desktop/page/home/menu_list.h"
#include "desktop/page/home/mine/mine_view.h"
#include "desktop/page/home/mine/write_bar_chart.h"
#include "desktop/page/home/mine/write_data_view.h"
#include "desktop/page/home/write/backup/backup_files_list.h"
#include "desktop/page/home/write/backup/backup_files_page.h"
#include "desktop/page/home/write/backup/data_backup_page.h"
#include "desktop/page/home/write/backup/write_data_backup_dialog.h"
#include "desktop/page/home/write/write_page.h"
#include "desktop/page/setting/theme_style_view.h"
#include "module/book/book_manager.h"
#include "module/book/chapter_manager.h"
#include "road_driver.h"
#include "road_steps.h"
#include "tool/theme/theme_provider.h"
#include "widget/button/stable_btn.h"
#include "widget/button/toggles.h"
#include "widget/dialog/text_input_dialog.h"
#include "widget/editor/edit_controller.h"
#include "widget/editor/editor.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

#include <cstdio>

namespace {

const QString kBookName = QStringLiteral("星河");
// Nine characters with no punctuation. That length is the least that both the day's bar and the
// day's figure must reach in the statistics.
const QString kTyped = QStringLiteral("今夜的星河格外明亮");
// The backup list shows the snapshot under this name with ".bak" added.
const QString kSnapshotName = QStringLiteral("路上的快照");

// Looked up anew on each call, so a caller gets null while no writing page exists and no stale
// pointer after one has closed.
WritePage *writePage()
{
    return RoadDriver::find<WritePage>();
}

// Walks the shelf's model from the top and returns the first book, or -1 if there is no shelf or
// no book on it. Callers wait for a row of 0 or more before they use it as an index.
int bookRow()
{
    auto *view = RoadDriver::find<BookshelfDisplayView>();
    if (!view)
        return -1;
    const BookshelfItemModel *items = view->vm()->items();
    for (int row = 0; row < items->rowCount(); ++row) {
        if (items->kind(row) == BookshelfItemModel::Kind::book)
            return row;
    }
    return -1;
}

// The mean colour of the window: what the author sees change with the theme.
QColor windowTone()
{
    // By default scaled() stretches to exactly 32x32, whatever the window's shape, and picks
    // pixels without smoothing. The mean is thus taken over 1024 samples spread across the whole
    // window.
    const QImage image = RoadDriver::programWindow()->grab().toImage().scaled(32, 32);
    qint64 red = 0;
    qint64 green = 0;
    qint64 blue = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            red += pixel.red();
            green += pixel.green();
            blue += pixel.blue();
        }
    }
    // One side is widened before the multiplication, so the product is 64-bit like the sums. The
    // division drops the remainder, which is at most one step of a channel.
    const qint64 count = qint64(image.width()) * image.height();
    return QColor(int(red / count), int(green / count), int(blue / count));
}

// The book and its chapter are made through the managers, without dialogs, while opening and
// typing go through the window. It ends on the writing page, where takeASnapshot begins.
QCoro::Task<> typeIntoAChapter(RoadDriver &road)
{
    co_await road.waitFor([] { return RoadDriver::find<BookshelfDisplayView>() != nullptr; },
        QStringLiteral("the bookshelf shows"));
    // The library the author starts from: a book with an empty first chapter.
    auto creating = bookManager().create(kBookName, FileValue {}, QString());
    const DocumentSpecialClient book = co_await std::move(creating);
    // Needs the id of the finished book, so the two creations run one after the other. Both are
    // done before the tile is clicked, so the book opens with a chapter to type into.
    auto chapter
        = chapterManager().createNewChapter(book.id, 0, QStringLiteral("第一章"), QString(), true, 0);
    co_await std::move(chapter);
    co_await road.waitFor([] { return bookRow() >= 0; }, QStringLiteral("the book is on the shelf"));
    co_await road.settle(400);
    auto *shelf = RoadDriver::find<BookshelfDisplayView>();
    ShelfItemView *items = shelf->itemView();
    // The row is asked for again at the moment of the click, since the shelf has had time to
    // change since the wait.
    co_await road.click(items->viewport(), items->visualRect(items->model()->index(bookRow(), 0)).center());
    co_await road.waitFor([] { return writePage() && writePage()->editor()->isVisible(); },
        QStringLiteral("the writing page opens"));
    co_await road.settle(600);
    // Input method text goes to the widget that has the keyboard, so the editor is clicked first.
    co_await road.click(writePage()->editor());
    co_await road.commitInputMethod(QStringLiteral("jinye"), kTyped);
    co_await road.settle(300);
    const QString content = writePage()->editController()->getSourceContent();
    if (!content.contains(kTyped))
        throw RoadFailure(("the editor does not show what was typed: " + content).toStdString());
    road.shot(QStringLiteral("mine_1_typed"));
}

// Needs the writing page open, because the backup tool is looked up among its children. The panel
// is closed again at the end so that seeTheStatistics can leave the book.
QCoro::Task<> takeASnapshot(RoadDriver &road)
{
    QWidget *tool = nullptr;
    // Several widgets may carry this object name. Hidden ones are passed over, and of the visible
    // ones the last is taken.
    for (QWidget *widget : writePage()->findChildren<QWidget *>(QStringLiteral("PluginDataBackup"))) {
        if (widget->isVisible())
            tool = widget;
    }
    co_await road.click(tool);
    // The panel, its page and the page's content can come one after another, so all three are
    // tested, in the order in which each depends on the one before.
    co_await road.waitFor(
        [] {
            auto *panel = RoadDriver::find<WriteDataBackupDialog>();
            return panel && panel->page() && panel->page()->isReady();
        },
        QStringLiteral("the data-backup panel opens"));
    co_await road.settle(400);
    co_await road.click(RoadDriver::find<WriteDataBackupDialog>()->page()->createButton());
    co_await road.waitFor([] { return RoadDriver::find<TextInputDialog>() != nullptr; },
        QStringLiteral("the snapshot name is asked for"));
    co_await road.settle(300);
    QPointer<TextInputDialog> naming(RoadDriver::find<TextInputDialog>());
    co_await road.click(naming->field());
    co_await road.commitInputMethod(QStringLiteral("kuaizhao"), kSnapshotName);
    co_await road.click(naming->confirmButton());
    // The name dialog stays open while the snapshot is being written, so its going away is the
    // sign that the file is there. Writing may take long, hence the 30000.
    co_await road.waitFor([] { return RoadDriver::find<TextInputDialog>() == nullptr; },
        QStringLiteral("the snapshot is written"), 30000);
    co_await road.click(RoadDriver::find<WriteDataBackupDialog>()->page()->filesButton());
    // False while the page, its current list or the list's first load is still to come, so an
    // early empty list does not end the wait. The whole file name "路上的快照.bak" must match.
    auto listed = [] {
        auto *files = RoadDriver::find<BackupFilesPage>();
        if (!files || !files->currentList() || !files->currentList()->isStarted())
            return false;
        for (const BakFile &file : files->currentList()->vm()->files()) {
            if (file.name == kSnapshotName + QStringLiteral(".bak"))
                return true;
        }
        return false;
    };
    co_await road.waitFor(listed, QStringLiteral("the snapshot is in the backup files page"));
    co_await road.settle(300);
    road.shot(QStringLiteral("mine_2_backup_files"));
    co_await road.click(RoadDriver::find<BackupFilesPage>()->backButton());
    // The files page is left first and the panel then dismissed by a direct call. The QPointer
    // avoids a dangling pointer should the panel already be gone.
    QPointer<WriteDataBackupDialog> panel(RoadDriver::find<WriteDataBackupDialog>());
    panel->dismiss();
    co_await road.waitFor([] { return RoadDriver::find<WriteDataBackupDialog>() == nullptr; },
        QStringLiteral("the data-backup panel closes"));
}

QCoro::Task<> seeTheStatistics(RoadDriver &road)
{
    auto leaving = road_steps::leaveTheBook(road);
    co_await std::move(leaving);
    co_await road.click(RoadDriver::find<MenuList>()->entry(1));
    // Today's words must show in two places, the chart's bar for today and the "码字字数" figure. With
    // a bar of 9 and a figure of "9字" it passes; with a bar of 9 and a figure still at "0字" it
    // returns false and is asked again.
    auto counted = [] {
        auto *statistics = RoadDriver::find<WriteDataView>();
        if (!statistics || !statistics->isStarted())
            return false;
        // Bound by reference to the view model's list and read within this one call, so each new
        // check sees the current bars.
        const QList<ChartData> &bars = statistics->vm()->writeChartData();
        const QDate today = QDate::currentDate();
        for (const ChartData &bar : bars) {
            if (bar.x.date() == today && WriteDataView::barWords(bar) >= kTyped.size())
                return statistics->figure(QStringLiteral("码字字数")).section(u'字', 0, 0).toInt()
                    >= kTyped.size();
        }
        return false;
    };
    co_await road.waitFor(
        counted, QStringLiteral("today's words show in the statistics and their chart"), 30000);
    co_await road.settle(500);
    road.shot(QStringLiteral("mine_3_statistics"));
}

// Measures the window's mean colour before and after the change, so it judges what is painted and
// not just which theme is set.
QCoro::Task<> switchTheTheme(RoadDriver &road)
{
    co_await road.click(RoadDriver::find<MenuList>()->entry(3));
    co_await road.waitFor(
        [] { return RoadDriver::find<MineView>() != nullptr; }, QStringLiteral("the settings tab shows"));
    co_await road.settle(400);
    co_await road.click(RoadDriver::find<MineView>()->row(QStringLiteral("个性化设置")));
    co_await road.waitFor(
        [] {
            auto *page = RoadDriver::find<ThemeStyleView>();
            return page && page->isReady();
        },
        QStringLiteral("the personal settings show"));
    co_await road.settle(400);
    road.shot(QStringLiteral("mine_4_settings_day"));
    // Has to be taken before the click below, with the page settled, or there would be no day
    // colour to compare with.
    const QColor day = windowTone();
    co_await road.click(RoadDriver::find<ThemeStyleView>()->themeRadio(true));
    co_await road.waitFor([] { return ThemeProvider::instance()->currentId() == QStringLiteral("night"); },
        QStringLiteral("the night theme is in use"));
    // The theme's id can change before the widgets have been painted anew, so the window gets time
    // before its colour is measured.
    co_await road.settle(600);
    const QColor night = windowTone();
    road.shot(QStringLiteral("mine_5_settings_night"));
    // Lightness runs from 0 to 255 and must fall by more than 40. With a day value of 240, a night
    // value of 199 passes and 200 fails.
    if (night.lightness() >= day.lightness() - 40)
        throw RoadFailure(
            ("the window did not turn dark: " + day.name() + " to " + night.name()).toStdString());
}

// The order matters: the statistics count the words typed in the first step, and the snapshot is
// taken from the writing page that step leaves open. Leaving the book then brings back the menu
// used by the last two steps.
QCoro::Task<> walk(RoadDriver &road)
{
    co_await typeIntoAChapter(road);
    co_await takeASnapshot(road);
    co_await seeTheStatistics(road);
    co_await switchTheTheme(road);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: mine_road <shot folder>\n");
        return 2;
    }
    QApplication app(argc, argv);
    const QString shots = QString::fromLocal8Bit(argv[1]);
    return RoadDriver::runProgram("mine_road", shots, [](RoadDriver &road) { return walk(road); });
}
