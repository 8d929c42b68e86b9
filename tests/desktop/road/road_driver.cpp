/*
 * Runs a scripted walk through the real program inside one event loop and turns the outcome into
 * an exit status. runProgram starts the program from a zero timer, then starts a coroutine that
 * owns the RoadDriver, awaits the walk and closes the window. Actions find widgets by polling and
 * then send input to their native window, so coordinates are mapped to the window first. Failures
 * travel as exceptions up to the coroutine, which ends the process.
 */
#include "road_driver.h"

#include "assembly/app_assembly.h"
#include "launcher/program_start.h"
#include "platform/single_instance.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoroTimer>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

namespace {

QWindow *windowOf(QWidget *widget)
{
    QWidget *top = widget->window();
    if (!top->windowHandle())
        throw RoadFailure("widget has no window: " + widget->objectName().toStdString());
    return top->windowHandle();
}

// QPoint(-1, -1) means the middle, so that exact point cannot be asked for. A 100x40 widget placed
// at (20, 10) in its window has its centre at (49, 19), which maps to (69, 29).
QPoint pointIn(QWidget *widget, QPoint at)
{
    const QPoint local = at == QPoint(-1, -1) ? widget->rect().center() : at;
    return widget->mapTo(widget->window(), local);
}

// `walk` is taken by value because the coroutine frame must keep its captures alive across
// suspensions. `status` points into runProgram's frame, which stays valid while exec() runs there.
QCoro::Task<> drive(
    const char *name, QString shots, std::function<QCoro::Task<>(RoadDriver &)> walk, int *status)
{
    RoadDriver road(shots);
    try {
        auto walking = walk(road);
        co_await std::move(walking);
        co_await road.closeProgram();
        std::printf("%s: passed\n", name);
        *status = 0;
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "%s: %s\n", name, failure.what());
        // _Exit runs no destructors and flushes no streams, so the message is flushed by hand
        // first.
        std::fflush(stderr);
        std::_Exit(1);
    }
    QTimer::singleShot(0, qApp, [] { QApplication::exit(); });
}

} // namespace

RoadDriver::RoadDriver(QString shotFolder)
    : _shotFolder(std::move(shotFolder))
{ }

int RoadDriver::runProgram(
    const char *name, QString shotFolder, std::function<QCoro::Task<>(RoadDriver &)> walk)
{
    QApplication::setApplicationName(QStringLiteral("corvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("墨岚创作"));
    // Closing the window ends the program by the driver, after the last check.
    QApplication::setQuitOnLastWindowClosed(false);
    SingleInstance single;
    if (!single.listen())
        return 3;
    // Stays 1 unless the walk and the closing both succeed, so an event loop that ends early still
    // reports failure.
    int status = 1;
    QTimer::singleShot(0, qApp, [&] {
        ProgramStart::run({}, &single);
        drive(name, shotFolder, walk, &status);
    });
    QApplication::exec();
    AppAssembly::shutdown();
    return status;
}

// `ready` is tested before the clock, so a condition that already holds returns without
// suspending. `what` is held by reference: await the call in the same expression when passing a
// temporary.
QCoro::Task<> RoadDriver::waitFor(std::function<bool()> ready, const QString &what, int limitMs)
{
    QElapsedTimer spent;
    spent.start();
    while (!ready()) {
        if (spent.elapsed() > limitMs) {
            // The picture is taken before the throw, while the window still shows the state that
            // timed out.
            shot(QStringLiteral("failed"));
            throw RoadFailure(("timed out: " + what).toStdString());
        }
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    }
}

QWidget *RoadDriver::programWindow()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->inherits("WindowContainer"))
            return top;
    }
    return nullptr;
}

QWidget *RoadDriver::findText(const QString &text)
{
    for (QWidget *widget : QApplication::allWidgets()) {
        if (!widget->isVisible())
            continue;
        if (auto *button = qobject_cast<QAbstractButton *>(widget); button && button->text() == text)
            return button;
        if (auto *label = qobject_cast<QLabel *>(widget); label && label->text() == text)
            return label;
        if (widget->accessibleName() == text)
            return widget;
    }
    return nullptr;
}

// The null check turns a lookup that found nothing into a named failure. The widget is not touched
// after the click, since the click may destroy it.
QCoro::Task<> RoadDriver::click(QWidget *widget, QPoint at)
{
    if (!widget)
        throw RoadFailure("click on nothing");
    QTest::mouseClick(windowOf(widget), Qt::LeftButton, Qt::NoModifier, pointIn(widget, at));
    co_await settle(60);
}

QCoro::Task<> RoadDriver::doubleClick(QWidget *widget, QPoint at)
{
    if (!widget)
        throw RoadFailure("double click on nothing");
    QTest::mouseDClick(windowOf(widget), Qt::LeftButton, Qt::NoModifier, pointIn(widget, at));
    co_await settle(60);
}

QCoro::Task<> RoadDriver::keyboardReady()
{
    // A busy window manager gives the window the keyboard a while after it shows.
    auto focused = [] { return QGuiApplication::focusWindow() != nullptr; };
    co_await waitFor(focused, QStringLiteral("a window has the keyboard"));
}

QCoro::Task<> RoadDriver::typeKeys(const QString &text)
{
    for (const QChar c : text) {
        // Focus is awaited again for each character, because the previous key may have moved it to
        // another window. toLatin1 gives 0 for characters outside Latin-1, so Chinese text has to
        // go through commitInputMethod.
        auto ready = keyboardReady();
        co_await std::move(ready);
        QTest::keyClick(QGuiApplication::focusWindow(), c.toLatin1());
        co_await QCoro::sleepFor(std::chrono::milliseconds(15));
    }
}

QCoro::Task<> RoadDriver::pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    auto ready = keyboardReady();
    co_await std::move(ready);
    QTest::keyClick(QGuiApplication::focusWindow(), key, modifiers);
    co_await settle(30);
}

QCoro::Task<> RoadDriver::commitInputMethod(const QString &preedit, const QString &commit)
{
    auto focused = [] { return QGuiApplication::focusObject() != nullptr; };
    co_await waitFor(focused, QStringLiteral("something has the keyboard for the input method"));
    QObject *target = QGuiApplication::focusObject();
    // The cursor sits after the preedit, at 6 for "pinyin"; length 1 keeps it visible.
    QInputMethodEvent composing(
        preedit, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, int(preedit.size()), 1, {})});
    QCoreApplication::sendEvent(target, &composing);
    co_await settle(40);
    // This event has an empty preedit, so the composing text is replaced by the commit.
    QInputMethodEvent committing;
    committing.setCommitString(commit);
    QCoreApplication::sendEvent(target, &committing);
    co_await settle(40);
}

QCoro::Task<> RoadDriver::closeProgram()
{
    // The program window must still be showing when a walk ends.
    programWindow()->close();
    // The exit question, and the one about data the cloud does not have yet: quit all the same.
    for (int i = 0; i < 80 && programWindow(); ++i) {
        for (const QString &answer : {QStringLiteral("确定"), QStringLiteral("直接退出")}) {
            if (QWidget *button = findText(answer))
                co_await click(button);
        }
        co_await settle(50);
    }
    co_await waitFor([] { return programWindow() == nullptr; }, QStringLiteral("the window closes"));
}

void RoadDriver::shot(const QString &name) const
{
    // grab() renders this window and its children, so a separate dialog window is not in the
    // picture.
    if (QWidget *top = programWindow())
        top->grab().save(_shotFolder + "/road_" + name + ".png");
}

QCoro::Task<> RoadDriver::settle(int ms)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
}
