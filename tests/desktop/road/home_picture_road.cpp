// The home page's kept picture on the road of an author who changes the shelf through its dialogs: the
// picture each start shows before Qt is up is the one the start before it kept last, and it is the home
// page the live window then shows, with the shelf as it was left, by day and by night. The live window's
// first frame on screen is that whole page already, and a click on the picture before the live window is
// there is not lost.
// `home_picture_road <first|again|night|click> <shot folder>`; the script runs the phases in one home.
#include "desktop/page/home/bookshelf/book_profile_dialog.h"
#include "desktop/page/home/bookshelf/bookshelf_display_view.h"
#include "desktop/page/home/bookshelf/bookshelf_grid_view.h"
#include "desktop/page/home/bookshelf/bookshelf_item_delegate.h"
#include "desktop/page/home/bookshelf/vm/bookshelf_display_view_vm.h"
#include "desktop/page/home/bookshelf/vm/bookshelf_item_model.h"
#include "desktop/platform/home_picture/home_picture_file.h"
#include "desktop/platform/home_picture/home_picture_stage.h"
#include "menu_panel/menu_panel.h"
#include "road_driver.h"
#include "road_steps.h"
#include "testkit/kept_picture.h"
#include "tool/theme/theme_provider.h"
#include "widget/button/toggles.h"
#include "widget/input/app_input.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace {

using road_steps::shelf;
using road_steps::tileRect;

QString keptFile()
{
    return QString::fromStdString(HomePictureFile::path());
}

// Where the kept picture stands on screen, and how large it is.
std::optional<HomePictureFile::Header> keptHeader()
{
    QFile kept(keptFile());
    if (!kept.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = kept.readAll();
    return HomePictureFile::parseHeader(
        reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
}

// Where "更多操作" stood in the window when the last start closed, kept beside the shots.
QString moreButtonFile(const QString &shots)
{
    return shots + QStringLiteral("/home_picture_more_button.txt");
}

// The pointer moved to `at` on the screen through the X server's test extension, and clicked there when
// asked, as the author's mouse does it; returns once the server has taken it. Without a Qt connection:
// the program is not started yet.
void pointerOnScreen(QPoint at, bool click)
{
    xcb_connection_t *x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        xcb_disconnect(x);
        throw RoadFailure("no X connection for the pointer");
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    xcb_test_fake_input(x, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, int16_t(at.x()), int16_t(at.y()), 0);
    if (click) {
        xcb_test_fake_input(x, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        xcb_test_fake_input(x, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    }
    free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    xcb_disconnect(x);
}

// Waits until the X server shows `window`.
void waitMapped(unsigned window)
{
    xcb_connection_t *x = xcb_connect(nullptr, nullptr);
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, window, XCB_CW_EVENT_MASK, &mask);
    xcb_get_window_attributes_reply_t *attributes
        = xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, window), nullptr);
    bool mapped = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    free(attributes);
    while (!mapped) {
        xcb_generic_event_t *event = xcb_wait_for_event(x);
        if (!event)
            break;
        mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
        free(event);
    }
    xcb_disconnect(x);
    if (!mapped)
        throw RoadFailure("the picture's window was never shown");
}

// What the X server shows of `window` now.
QImage onScreen(QWidget *window)
{
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The program's window as the X server showed it right after its first paint: read back on the next
// turn, once that frame has gone out (the frame is flushed right after the paint).
class FirstLiveFrame : public QObject
{
public:
    const QImage &frame() const { return _frame; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (_seen || event->type() != QEvent::Paint || !watched->inherits("WindowContainer"))
            return false;
        _seen = true;
        QPointer<QWidget> window(static_cast<QWidget *>(watched));
        QTimer::singleShot(0, this, [this, window] {
            if (window)
                _frame = onScreen(window);
        });
        return false;
    }

private:
    bool _seen = false;
    QImage _frame;
};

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

// The live window's first frame on screen was the whole page: it equals what the window shows once
// settled, but for a few pixels (text drawn a shade apart).
QCoro::Task<> firstFrameWhole(RoadDriver &road, const FirstLiveFrame *first, QString step)
{
    co_await road.waitFor(
        [first] { return !first->frame().isNull(); }, QStringLiteral("the first live frame"));
    const QImage frame = first->frame();
    // Settled: the screen shows what the window draws (a repaint asked for may not have gone out yet).
    auto drawn = [] {
        QWidget *window = RoadDriver::programWindow();
        return window && onScreen(window) == testkit::shownPicture(window);
    };
    co_await road.waitFor(drawn, QStringLiteral("the screen shows what the window draws"));
    const QImage settled = onScreen(RoadDriver::programWindow());
    const QString prefix = road.shotFolder() + QStringLiteral("/road_home_picture_");
    frame.save(prefix + QStringLiteral("first_live_frame_") + step + QStringLiteral(".png"));
    settled.save(prefix + QStringLiteral("settled_") + step + QStringLiteral(".png"));
    if (frame.size() != settled.size())
        throw RoadFailure("the first live frame is not of the settled window's size");
    QImage differences(frame.size(), QImage::Format_RGB32);
    differences.fill(Qt::white);
    qsizetype differing = 0;
    for (int y = 0; y < frame.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(settled.constScanLine(y));
        for (int x = 0; x < frame.width(); ++x) {
            if (qAbs(qRed(a[x]) - qRed(b[x])) + qAbs(qGreen(a[x]) - qGreen(b[x]))
                    + qAbs(qBlue(a[x]) - qBlue(b[x]))
                > 24) {
                ++differing;
                differences.setPixel(x, y, qRgb(220, 0, 0));
            }
        }
    }
    // A book's card is thousands of pixels, a scroll bar hundreds.
    const qsizetype allowed = qsizetype(frame.width()) * frame.height() / 5000;
    if (differing > allowed) {
        differences.save(
            prefix + QStringLiteral("first_live_frame_differs_") + step + QStringLiteral(".png"));
        throw RoadFailure(
            QStringLiteral("the first live frame differs from the settled page in %1 pixels (at "
                           "most %2 allowed), %3")
                .arg(differing)
                .arg(allowed)
                .arg(step)
                .toStdString());
    }
}

// Where "更多操作" stands in the window, for the next start to click on its picture.
void rememberMoreButton(const QString &shots)
{
    QWidget *more = RoadDriver::findText(QStringLiteral("更多操作"));
    QFile file(moreButtonFile(shots));
    if (!more || !file.open(QIODevice::WriteOnly))
        throw RoadFailure("更多操作 was not found, or its place could not be kept");
    const QPoint at = more->mapTo(more->window(), more->rect().center());
    file.write(QStringLiteral("%1 %2").arg(at.x()).arg(at.y()).toUtf8());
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
QCoro::Task<> againStart(RoadDriver &road, QImage starter, const FirstLiveFrame *first)
{
    co_await shelfShows(road, QStringLiteral("山海经 长夜行"));
    co_await startsAsKept(road, starter, QStringLiteral("day"));
    co_await firstFrameWhole(road, first, QStringLiteral("day"));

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
QCoro::Task<> nightStart(RoadDriver &road, QImage starter, const FirstLiveFrame *first)
{
    co_await shelfShows(road, QStringLiteral("山海经"), QStringLiteral("长夜行"));
    if (ThemeProvider::instance()->currentId() != QStringLiteral("night"))
        throw RoadFailure("the program did not start in the night theme");
    co_await startsAsKept(road, starter, QStringLiteral("night"));
    co_await firstFrameWhole(road, first, QStringLiteral("night"));
}

// The click on "更多操作" in the picture, before the live window was there, opens its menu in the live
// window.
QCoro::Task<> clickStart(RoadDriver &road)
{
    co_await road.waitFor([] { return RoadDriver::find<TextSwitch>() != nullptr; },
        QStringLiteral("the more-actions menu opens from the click on the picture"));
    road.shot(QStringLiteral("home_picture_clicked"));
    QWidget *beside = shelf()->itemView()->viewport();
    co_await road.click(beside, QPoint(20, beside->height() - 20));
    co_await road.waitFor(
        [] { return !MenuPanel::openIn(RoadDriver::programWindow()); }, QStringLiteral("the menu closes"));
}

QCoro::Task<> walk(RoadDriver &road, QString phase, QImage starter, const FirstLiveFrame *first)
{
    if (phase == QLatin1String("first"))
        co_await firstStart(road);
    else if (phase == QLatin1String("again"))
        co_await againStart(road, starter, first);
    else if (phase == QLatin1String("night"))
        co_await nightStart(road, starter, first);
    else
        co_await clickStart(road);
    rememberMoreButton(road.shotFolder());
}

// The later starts put the kept picture on screen before Qt is up, as the starter does, with the pointer
// off the window; the click start clicks "更多操作" on it 50 ms after it shows, long before the live
// window can be there.
int showPicture(HomePictureStage &picture, const char *argv0, const QString &phase, const QString &shots)
{
    const std::optional<HomePictureFile::Header> header = keptHeader();
    if (!header) {
        std::fprintf(stderr, "home_picture_road: the last start kept no picture for this one\n");
        return 1;
    }
    const QPoint corner(int(header->rootWidth) - 1, int(header->rootHeight) - 1);
    const bool cornerOff
        = int(header->x + header->width) <= corner.x() || int(header->y + header->height) <= corner.y();
    pointerOnScreen(cornerOff ? corner : QPoint(0, 0), false);
    if (picture.show(HomePictureStage::fromEnvironment(argv0, "corvane", "墨岚创作", "zerapond"))
        != HomePictureStage::Outcome::Shown) {
        std::fprintf(stderr, "home_picture_road: the picture was not shown (%d)\n", int(picture.outcome()));
        return 1;
    }
    waitMapped(picture.window());
    if (phase != QLatin1String("click"))
        return 0;
    QFile file(moreButtonFile(shots));
    const QList<QByteArray> at
        = file.open(QIODevice::ReadOnly) ? file.readAll().split(' ') : QList<QByteArray>();
    if (at.size() != 2) {
        std::fprintf(stderr, "home_picture_road: where 更多操作 stood was not kept\n");
        return 1;
    }
    // The author's own pace: the click comes 50 ms after the picture shows.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pointerOnScreen(QPoint(int(header->x) + at[0].toInt(), int(header->y) + at[1].toInt()), true);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: home_picture_road <first|again|night|click> <shot folder>\n");
        return 2;
    }
    const QString phase = QString::fromLocal8Bit(argv[1]);
    const QString shots = QString::fromLocal8Bit(argv[2]);
    // What the starter puts on screen before Qt is up: the picture the last start kept, read before this
    // start keeps its own.
    const QImage starter = testkit::keptPicture(keptFile());
    HomePictureStage picture;
    if (phase != QLatin1String("first")) {
        try {
            if (const int failed = showPicture(picture, argv[0], phase, shots))
                return failed;
        } catch (const std::exception &failure) {
            std::fprintf(stderr, "home_picture_road: %s\n", failure.what());
            return 1;
        }
    }
    QApplication app(argc, argv);
    FirstLiveFrame first;
    app.installEventFilter(&first);
    return RoadDriver::runProgram(
        "home_picture_road", shots,
        [phase, starter, &first](RoadDriver &road) { return walk(road, phase, starter, &first); },
        picture.shown() ? &picture : nullptr);
}
