// The day and night road of an author in the real window: the home page, the shelf and the writing page
// switched to night while the program runs, and the writing page again after a start in night. Each step
// reads the colours on screen: the account's name, the dividers, the shelf's scroll bar and the chapter's
// title and text stand out against what lies behind them.
// `theme_road <first|again> <shot folder>`; the script runs both phases in one home.
#include "desktop/page/home/bookshelf/bookshelf_display_view.h"
#include "desktop/page/home/master_info.h"
#include "desktop/page/home/write/write_center_area.h"
#include "desktop/page/home/write/write_page.h"
#include "module/book/book_manager.h"
#include "module/book/chapter_manager.h"
#include "road_driver.h"
#include "road_steps.h"
#include "testkit/contrast.h"
#include "tool/theme/theme_provider.h"
#include "tool/theme/themes.h"
#include "widget/editor/edit_controller.h"
#include "widget/editor/editor_editable_text.h"
#include "widget/editor/input_area.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstdio>

namespace {

using road_steps::shelf;
using road_steps::writePage;
using testkit::contrastRatio;
using testkit::strongestContrast;

constexpr int kBooks = 16;

// The window as it is drawn now, and where a widget lies in it.
QImage windowImage()
{
    return RoadDriver::programWindow()->grab().toImage();
}

QRect inWindow(QWidget *widget)
{
    return QRect(widget->mapTo(RoadDriver::programWindow(), QPoint(0, 0)), widget->size());
}

void expectColour(const QImage &image, QWidget *widget, const QColor &expected, const char *what)
{
    if (!widget)
        throw RoadFailure(std::string("not on screen: ") + what);
    const QColor drawn = image.pixelColor(inWindow(widget).center());
    if (drawn.rgb() != expected.rgb())
        throw RoadFailure(std::string(what) + " is drawn in " + drawn.name().toStdString() + ", not "
            + expected.name().toStdString());
}

void expectReadable(const QImage &image, const QRect &box, const QPoint &behind, const char *what)
{
    const QColor background = image.pixelColor(behind);
    const double contrast = strongestContrast(image, box, background);
    if (contrast < 4.5)
        throw RoadFailure(std::string(what) + " has a contrast of " + std::to_string(contrast) + " over "
            + background.name().toStdString());
}

// The account's name, the divider under it and the shelf's scroll bar in the theme shown.
void checkHome(const QString &step)
{
    const QImage image = windowImage();
    auto *info = RoadDriver::find<MasterInfo>();
    QLabel *name = info ? info->findChild<QLabel *>(QStringLiteral("MasterName")) : nullptr;
    if (!name)
        throw RoadFailure("the account's name is not on screen");
    const QRect nameBox = inWindow(name);
    expectReadable(image, nameBox, nameBox.topLeft() + QPoint(1, 1), "the account's name");
    expectColour(image,
        RoadDriver::find<QWidget>([](QWidget *w) { return w->objectName() == "MenuDivider"; }),
        themes::colorDivider(), "the divider under the account");
    // The bar lies over the shelf's background: never lighter than it by night, never darker by day
    // than a faint handle.
    QScrollBar *bar = shelf()->itemView()->verticalScrollBar();
    if (!bar->isVisible())
        throw RoadFailure("the shelf shows no scroll bar");
    const QRect barBox = inWindow(bar);
    const QColor background = themes::colorBackground();
    for (int y = barBox.top(); y <= barBox.bottom(); ++y) {
        for (int x = barBox.left(); x <= barBox.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (contrastRatio(pixel, background) > 3.0)
                throw RoadFailure(("the shelf's scroll bar stands out at " + step + ": " + pixel.name()
                    + " over " + background.name())
                                      .toStdString());
        }
    }
}

// Where the scroll bar's handle is drawn: the middle of the rows that differ from the groove's ends.
double handleMiddle()
{
    QScrollBar *bar = shelf()->itemView()->verticalScrollBar();
    const QImage image = bar->grab().toImage();
    const int x = image.width() / 2;
    const QColor groove = image.pixelColor(x, 0);
    double sum = 0;
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixelColor(x, y) != groove) {
            sum += y;
            ++rows;
        }
    }
    return rows == 0 ? -1 : sum / rows;
}

// A turn of the wheel down the shelf: the handle follows the content down.
QCoro::Task<> scrollTheShelf(RoadDriver &road)
{
    ShelfItemView *view = shelf()->itemView();
    QScrollBar *bar = view->verticalScrollBar();
    const int before = bar->value();
    const double handleBefore = handleMiddle();
    auto turn = [view](int angle) {
        const QPointF at = view->viewport()->rect().center();
        QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &wheel);
    };
    turn(-240);
    co_await road.waitFor(
        [bar, before] { return bar->value() > before; }, QStringLiteral("the shelf scrolls"));
    co_await road.settle(200);
    const double handleAfter = handleMiddle();
    road.shot(QStringLiteral("theme_shelf_scrolled"));
    if (handleBefore < 0 || !(handleAfter > handleBefore))
        throw RoadFailure("the scroll bar's handle moved from " + std::to_string(handleBefore) + " to "
            + std::to_string(handleAfter) + " while the shelf scrolled down");
    // Back to the top, where the first book is.
    turn(2400);
    co_await road.waitFor([bar] { return bar->value() == 0; }, QStringLiteral("the shelf scrolls back up"));
}

// The writing page's lines and the chapter's title and text in the theme shown.
void checkWritePage(const QString &step)
{
    const QImage image = windowImage();
    WritePage *page = writePage();
    expectColour(image, page->headerLine(), themes::colorDialogDivider(), "the line under the header");
    expectColour(image, page->centerArea()->findChild<QWidget *>(QStringLiteral("FooterLine")),
        themes::colorDialogDivider(), "the line above the footer");
    InputArea *area = page->editController()->inputOpt();
    if (!area)
        throw RoadFailure("no chapter is open at " + step.toStdString());
    EditorEditableText *text = area->contentField();
    const QPoint behind = inWindow(text).topRight() + QPoint(-3, 4);
    expectReadable(image, inWindow(area->titleField()), behind, "the chapter's title");
    expectReadable(
        image, QRect(inWindow(text).topLeft(), QSize(text->width(), 40)), behind, "the chapter's text");
}

// The footer's day and night switch, while the page shows.
QCoro::Task<> switchOnThePage(RoadDriver &road, QString id, QString shot)
{
    co_await road.click(RoadDriver::findText(QStringLiteral("日夜切换")));
    co_await road.waitFor([id] { return ThemeProvider::instance()->currentId() == id; },
        QStringLiteral("the footer's switch turns this theme on: ") + id);
    co_await road.settle(300);
    road.shot(shot);
    checkWritePage(id + QStringLiteral(", switched to on the page"));
}

QCoro::Task<> firstStart(RoadDriver &road)
{
    co_await road.waitFor([] { return shelf() != nullptr; }, QStringLiteral("the bookshelf shows"));
    // A shelf taller than the window, its first book with a chapter to read.
    for (int i = 1; i <= kBooks; ++i) {
        auto creating = bookManager().create(QStringLiteral("第%1本书").arg(i), FileValue {}, QString());
        const DocumentSpecialClient book = co_await std::move(creating);
        if (i == 1) {
            auto chapter = chapterManager().createNewChapter(book.id, 0, QStringLiteral("第一章 夜行"),
                QStringLiteral("　　夜色如墨，风起于青萍之末。"), true, 14);
            co_await std::move(chapter);
        }
    }
    co_await road.waitFor([] { return shelf()->itemView()->verticalScrollBar()->maximum() > 0; },
        QStringLiteral("the shelf is taller than the window"));
    co_await road.settle(400);
    road.shot(QStringLiteral("theme_1_home_day"));
    checkHome(QStringLiteral("day"));

    co_await road_steps::chooseTheme(road, true, QStringLiteral("theme_settings_"));
    road.shot(QStringLiteral("theme_2_home_night"));
    checkHome(QStringLiteral("night, switched to"));
    co_await scrollTheShelf(road);

    co_await road_steps::openTheBook(road);
    road.shot(QStringLiteral("theme_3_write_night"));
    checkWritePage(QStringLiteral("night, switched to before the page opened"));

    co_await switchOnThePage(road, QStringLiteral("day"), QStringLiteral("theme_4_write_day"));
    co_await switchOnThePage(road, QStringLiteral("night"), QStringLiteral("theme_5_write_night_again"));
}

// The program starts in night, as the first start left it.
QCoro::Task<> startInNight(RoadDriver &road)
{
    co_await road.waitFor(
        [] { return shelf() != nullptr && road_steps::row(BookshelfItemModel::Kind::book) >= 0; },
        QStringLiteral("the bookshelf shows its books"));
    if (ThemeProvider::instance()->currentId() != QStringLiteral("night"))
        throw RoadFailure("the program did not start in the night theme");
    co_await road.settle(400);
    road.shot(QStringLiteral("theme_6_home_night_start"));
    checkHome(QStringLiteral("night at start"));
    co_await road_steps::openTheBook(road);
    road.shot(QStringLiteral("theme_7_write_night_start"));
    checkWritePage(QStringLiteral("night at start"));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: theme_road <first|again> <shot folder>\n");
        return 2;
    }
    QApplication app(argc, argv);
    const bool first = qstrcmp(argv[1], "first") == 0;
    const QString shots = QString::fromLocal8Bit(argv[2]);
    return RoadDriver::runProgram("theme_road", shots,
        [first](RoadDriver &road) { return first ? firstStart(road) : startInNight(road); });
}
