// Every page and dialog of the program read in the night theme, as it is when the program starts in it
// and when the author switches to it while the screen shows: each text the platform draws stands out
// against what lies behind it, and a screen switched to night looks as it does when made at night (and
// switched back, as it did by day). What does not hold is named by screen and widget.
#include "data/api/api_wrapper.h"
#include "desktop/page/home/home_page.h"
#include "launcher/page_table.h"
#include "module/account/master_api_account.h"
#include "module/book/book_manager.h"
#include "module/book/chapter_manager.h"
#include "testkit/app_service/loopback_server.h"
#include "testkit/book/book_store_fixture.h"
#include "testkit/screens/screen_catalogue.h"
#include "testkit/screens/screen_colours.h"
#include "tool/route/route_navigator.h"
#include "tool/route/routes.h"
#include "tool/theme/app_themes.h"
#include "tool/theme/theme_provider.h"
#include "widget/display/application_theme.h"
#include "widget/overlay/overlay_host.h"
#include "widget/route/navigator_view.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QPainter>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cstdio>

#include <gtest/gtest.h>

namespace {

using screen_catalogue::Screen;
using screen_catalogue::Stage;
using screen_colours::ShownText;

// What reads as a text: 3:1, the least the readability guidelines give large and bold text. A text
// faint by design (hints, disabled buttons, the faint styles) reads below that in both themes; at night
// it must still stand out as well as it does by day (within what anti-aliasing moves).
constexpr double kReadable = 3.0;
constexpr double kAsByDay = 0.8;

// A screen has settled once what the check reads stayed alike this long; a screen still changing
// after the bound is read as it is then.
constexpr int kStillMs = 250;
constexpr int kSettleBoundMs = 5000;

// What the check leaves alone, each with its reason: the screen (any when empty), a part of the
// widget's place, the kind of fault ("contrast", "switch" or "back"), and why.
struct Allowed
{
    const char *screen;
    const char *where;
    const char *kind;
    const char *reason;
};

const Allowed allowed[] = {
    {"", "TextMore#cacheRow", "switch",
        "the cache row shows the cache's size, which the walk's own log grows"},
};

bool isAllowed(const QString &screen, const QString &where, const QString &kind, QString *reason)
{
    for (const Allowed &entry : allowed) {
        if ((*entry.screen && screen != QString::fromUtf8(entry.screen))
            || !where.contains(QString::fromUtf8(entry.where)) || kind != QLatin1String(entry.kind))
            continue;
        *reason = QString::fromUtf8(entry.reason);
        return true;
    }
    return false;
}

// The texts by place and text (a second one of the same place and text counted on).
QHash<QString, ShownText> byPlace(const QList<ShownText> &texts)
{
    QHash<QString, ShownText> found;
    for (const ShownText &text : texts) {
        QString key = text.where + QLatin1Char('|') + text.text;
        for (int n = 2; found.contains(key); ++n)
            key = text.where + QLatin1Char('|') + text.text + QLatin1Char('#') + QString::number(n);
        found.insert(key, text);
    }
    return found;
}

bool sameColour(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 24 && std::abs(a.green() - b.green()) <= 24
        && std::abs(a.blue() - b.blue()) <= 24;
}

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The places whose texts differ between two readings of a screen: a text that tells the time of the
// reading (a clock) is another text each time, and its widget's pixels with it.
QSet<QString> retoldPlaces(const QList<ShownText> &first, const QList<ShownText> &second)
{
    QHash<QString, QStringList> firstTexts;
    QHash<QString, QStringList> secondTexts;
    for (const ShownText &text : first)
        firstTexts[text.where] << text.text;
    for (const ShownText &text : second)
        secondTexts[text.where] << text.text;
    QSet<QString> retold;
    for (auto [where, texts] : firstTexts.asKeyValueRange()) {
        if (secondTexts.value(where) != texts)
            retold.insert(where);
    }
    return retold;
}

// What was read of a screen by day and after the switch to night.
struct DayReading
{
    QList<ShownText> day;
    QList<ShownText> switched;
    QByteArray dayPicture;
    QByteArray switchedPicture;
    QByteArray backPicture;
};

class ScreensThemeTest : public BookStoreFixture
{
protected:
    static void SetUpTestSuite()
    {
        static auto *service = new LoopbackServer;
        if (!ApiWrapper::isInstalled()) {
            qputenv("CORVANE_APP_HOST", service->base().toUtf8());
            MasterApiAccount::installApi();
        }
    }

    void SetUp() override
    {
        BookStoreFixture::SetUp();
        QApplication::setCursorFlashTime(0);
        stage.bookId = waitFor(books.create(QStringLiteral("长夜将明"), FileValue {},
                                   QStringLiteral("一座城，一个夜晚，一场没有尽头的追寻。")))
                           .id;
        stage.chapterId = waitFor(chapters.createNewChapter(stage.bookId, 0, QStringLiteral("第一章 城门"),
                                      QStringLiteral("夜色渐深，城门将闭，他加快了脚步。"), false, 16))
                              .id;
        shots = qEnvironmentVariable("CORVANE_SCREEN_SHOTS");
        if (!shots.isEmpty())
            QDir().mkpath(shots);
    }

    void TearDown() override
    {
        closeWindow();
        AppThemes::setThemeMode(QStringLiteral("day"));
        BookStoreFixture::TearDown();
    }

    // The program's window with its page table, the home frame on top, in the theme now current.
    void openWindow()
    {
        window = new QWidget;
        window->resize(1036, 729);
        navigator = new RouteNavigator(window);
        Routes::setRoot(navigator);
        navigator->push(QStringLiteral("/home"));
        auto *view = new NavigatorView(navigator, desktopPages(), std::nullopt, window);
        view->setGeometry(window->rect());
        overlay = new OverlayHost(window);
        ApplicationTheme::follow(window);
        window->show();
        stage.window = window;
        ASSERT_TRUE(waitUntil([this] {
            auto *home = window->findChild<HomePage *>();
            return home && home->isReady();
        }));
    }

    void closeWindow()
    {
        if (!window)
            return;
        Routes::setRoot(nullptr);
        delete window;
        window = nullptr;
        QCoreApplication::processEvents();
    }

    static void useTheme(const QString &id)
    {
        AppThemes::setThemeMode(id);
        QCoreApplication::processEvents();
    }

    // The window's picture once the screen has settled, as an author sees it: what was closed is
    // deleted, every entry animation has run, no toast (of this screen or one before) lies over it, and
    // what the check reads has stayed alike for a while of events. A screen that keeps changing on its
    // own (a ring that turns) is read as it is when the bound runs out.
    QImage settled(QWidget *root)
    {
        waitUntil([this] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !animating() && !overlay->toastVisible();
        });
        const QStringList skip = skipFor(root);
        QImage last = window->grab().toImage();
        QElapsedTimer still;
        still.start();
        QElapsedTimer bound;
        bound.start();
        while (still.elapsed() < kStillMs) {
            if (bound.elapsed() > kSettleBoundMs) {
                std::printf("  did not settle in %d ms\n", kSettleBoundMs);
                break;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(10);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QImage now = window->grab().toImage();
            if (!screen_colours::changedWidgets(root, last, now, skip).isEmpty())
                still.start();
            last = std::move(now);
        }
        return last;
    }

    // Whether an animation under the window runs still (one that loops for ever is not waited for).
    bool animating() const
    {
        const QList<QAbstractAnimation *> animations = window->findChildren<QAbstractAnimation *>();
        return std::any_of(animations.cbegin(), animations.cend(), [](const QAbstractAnimation *animation) {
            return animation->state() == QAbstractAnimation::Running && animation->loopCount() >= 0;
        });
    }

    void keep(const QString &name, const QString &way, const QImage &image)
    {
        if (!shots.isEmpty())
            image.save(shots + QLatin1Char('/') + QString(name).replace(QLatin1Char('/'), QLatin1Char('_'))
                + QLatin1Char('_') + way + QStringLiteral(".png"));
    }

    QStringList skipFor(QWidget *root) const
    {
        QStringList skip {QStringLiteral("toast"), QStringLiteral("loadingMask")};
        if (root == window)
            skip << QStringLiteral("DialogLayer");
        return skip;
    }

    void fault(const QString &screen, const QString &where, const QString &kind, const QString &line)
    {
        QString reason;
        if (isAllowed(screen, where, kind, &reason)) {
            std::printf("allowed (%s): %s: %s -- %s\n", qPrintable(kind), qPrintable(screen),
                qPrintable(line), qPrintable(reason));
            return;
        }
        faults << QStringLiteral("%1 (%2): %3").arg(screen, kind, line);
    }

    // The writing page's clock ticks under a page laid over it as a veil, which would count the new
    // time as a change of its own: the clock's box is left out of the picture.
    QImage withoutClocksBelow(QWidget *root, QImage picture) const
    {
        for (QWidget *clock : window->findChildren<QWidget *>(QStringLiteral("WriteFooterClock"))) {
            if (!clock->isVisible() || root == clock || root->isAncestorOf(clock))
                continue;
            QPainter painter(&picture);
            painter.fillRect(QRect(clock->mapTo(window, QPoint()), clock->size()), Qt::black);
        }
        return picture;
    }

    // The widgets whose paint differs between two readings of the screen. A widget whose texts were
    // retold in between (a clock) is judged by its texts' colours, paired in order, not by its pixels.
    void comparePictures(const QString &screen, QWidget *root, const QString &kind, const QString &way,
        const QImage &first, const QList<ShownText> &firstTexts, const QImage &second,
        const QList<ShownText> &secondTexts)
    {
        const QSet<QString> retold = retoldPlaces(firstTexts, secondTexts);
        for (const auto &changed : screen_colours::changedWidgets(
                 root, withoutClocksBelow(root, first), withoutClocksBelow(root, second), skipFor(root))) {
            if (!retold.contains(changed.where))
                fault(screen, changed.where, kind,
                    QStringLiteral("%1, %2 differs in %3 pixels")
                        .arg(way, changed.where)
                        .arg(changed.pixels));
        }
        for (const QString &where : retold) {
            QList<ShownText> before;
            QList<ShownText> after;
            for (const ShownText &text : firstTexts)
                if (text.where == where)
                    before << text;
            for (const ShownText &text : secondTexts)
                if (text.where == where)
                    after << text;
            for (qsizetype i = 0; i < std::min(before.size(), after.size()); ++i) {
                if (!sameColour(before[i].background, after[i].background)
                    || std::abs(before[i].contrast - after[i].contrast) > 0.2 * before[i].contrast)
                    fault(screen, where, kind,
                        QStringLiteral("%1: %2; before: %3").arg(way, after[i].line(), before[i].line()));
            }
        }
    }

    // Night texts against their day selves.
    void checkContrast(const QString &screen, const QString &way, const QList<ShownText> &night,
        const QHash<QString, ShownText> &day)
    {
        for (auto [key, text] : byPlace(night).asKeyValueRange()) {
            if (text.contrast >= kReadable)
                continue;
            const auto byDay = day.constFind(key);
            if (byDay != day.cend() && text.contrast >= kAsByDay * byDay->contrast)
                continue;
            fault(screen, text.where, QStringLiteral("contrast"),
                way + QStringLiteral(": ") + text.line()
                    + (byDay != day.cend() ? QStringLiteral(" (by day %1)").arg(byDay->contrast, 0, 'f', 2)
                                           : QString()));
        }
    }

    Stage stage;
    QWidget *window = nullptr;
    OverlayHost *overlay = nullptr;
    RouteNavigator *navigator = nullptr;
    QString shots;
    QStringList faults;
    BookManager books {&clock};
    ChapterManager chapters {&clock};
};

// The screens to walk: all of them, or those whose names hold one of the comma-separated parts of
// CORVANE_SCREENS (to walk a few while mending them).
QList<Screen> screensToWalk()
{
    QList<Screen> screens = screen_catalogue::guestScreens();
    const QStringList parts
        = qEnvironmentVariable("CORVANE_SCREENS").split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return screens;
    QList<Screen> chosen;
    for (const Screen &screen : screens)
        if (std::any_of(parts.cbegin(), parts.cend(),
                [&](const QString &part) { return screen.name.contains(part); }))
            chosen << screen;
    return chosen;
}

TEST_F(ScreensThemeTest, EveryScreenReadsWellAtNightAndFollowsASwitch)
{
    const QList<Screen> screens = screensToWalk();
    QHash<QString, DayReading> readings;

    // By day, switched to night while it shows, and back to the day.
    useTheme(QStringLiteral("day"));
    openWindow();
    for (const Screen::Place place : {Screen::Place::home, Screen::Place::writing}) {
        if (place == Screen::Place::writing)
            screen_catalogue::openWritingPage(stage);
        for (const Screen &screen : screens) {
            if (screen.place != place)
                continue;
            SCOPED_TRACE(screen.name.toStdString());
            std::printf("by day: %s\n", qPrintable(screen.name));
            std::fflush(stdout);
            QElapsedTimer taken;
            taken.start();
            QWidget *root = screen.open(stage);
            if (!root) {
                faults << screen.name + QStringLiteral(": does not open");
                continue;
            }
            DayReading reading;
            const QImage day = settled(root);
            reading.day = screen_colours::shownTexts(root, day, skipFor(root));
            useTheme(QStringLiteral("night"));
            const QImage switched = settled(root);
            reading.switched = screen_colours::shownTexts(root, switched, skipFor(root));
            useTheme(QStringLiteral("day"));
            const QImage back = settled(root);
            comparePictures(screen.name, root, QStringLiteral("back"), QStringLiteral("switched back to day"),
                day, reading.day, back, screen_colours::shownTexts(root, back, skipFor(root)));
            keep(screen.name, QStringLiteral("day"), day);
            keep(screen.name, QStringLiteral("switched"), switched);
            keep(screen.name, QStringLiteral("back"), back);
            reading.switchedPicture = png(switched);
            readings.insert(screen.name, reading);
            if (screen.close)
                screen.close(stage, root);
            std::printf("  read in %lld ms\n", taken.elapsed());
        }
    }
    screen_catalogue::leaveWritingPage(stage);
    closeWindow();

    // At night from the start.
    useTheme(QStringLiteral("night"));
    openWindow();
    for (const Screen::Place place : {Screen::Place::home, Screen::Place::writing}) {
        if (place == Screen::Place::writing)
            screen_catalogue::openWritingPage(stage);
        for (const Screen &screen : screens) {
            if (screen.place != place || !readings.contains(screen.name))
                continue;
            SCOPED_TRACE(screen.name.toStdString());
            std::printf("at night: %s\n", qPrintable(screen.name));
            std::fflush(stdout);
            QElapsedTimer taken;
            taken.start();
            QWidget *root = screen.open(stage);
            if (!root) {
                faults << screen.name + QStringLiteral(": does not open at night");
                continue;
            }
            const DayReading &reading = readings[screen.name];
            const QImage night = settled(root);
            keep(screen.name, QStringLiteral("night"), night);
            const QList<ShownText> started = screen_colours::shownTexts(root, night, skipFor(root));
            const QHash<QString, ShownText> day = byPlace(reading.day);
            checkContrast(screen.name, QStringLiteral("at night"), started, day);
            checkContrast(screen.name, QStringLiteral("switched to night"), reading.switched, day);
            // Switched to night, each text lies on what it lies on at night from the start.
            const QHash<QString, ShownText> switched = byPlace(reading.switched);
            for (auto [key, text] : byPlace(started).asKeyValueRange()) {
                const auto other = switched.constFind(key);
                if (other == switched.cend())
                    continue;
                if (!sameColour(text.background, other->background)
                    || std::abs(text.contrast - other->contrast) > 0.2 * text.contrast)
                    fault(screen.name, text.where, QStringLiteral("switch"),
                        QStringLiteral("switched: %1; at night from the start: %2")
                            .arg(other->line(), text.line()));
            }
            const QImage switchedPicture = QImage::fromData(reading.switchedPicture, "PNG");
            comparePictures(screen.name, root, QStringLiteral("switch"),
                QStringLiteral("switched to night (before), at night from the start"), switchedPicture,
                reading.switched, night, started);
            if (screen.close)
                screen.close(stage, root);
            std::printf("  read in %lld ms\n", taken.elapsed());
        }
    }
    screen_catalogue::leaveWritingPage(stage);
    EXPECT_EQ(readings.size(), screens.size()) << "every screen was read";
    for (const QString &line : faults)
        std::printf("FAULT: %s\n", qPrintable(line));
    std::printf("%d screens read, %d faults\n", int(readings.size()), int(faults.size()));
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults, listed above";
}

} // namespace
