#include "road_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoroTimer>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QTest>
#include <QWindow>

namespace {

QWindow *windowOf(QWidget *widget)
{
    QWidget *top = widget->window();
    if (!top->windowHandle())
        throw RoadFailure("widget has no window: " + widget->objectName().toStdString());
    return top->windowHandle();
}

QPoint pointIn(QWidget *widget, QPoint at)
{
    const QPoint local = at == QPoint(-1, -1) ? widget->rect().center() : at;
    return widget->mapTo(widget->window(), local);
}

} // namespace

RoadDriver::RoadDriver(QString shotFolder)
    : _shotFolder(std::move(shotFolder))
{ }

QCoro::Task<> RoadDriver::waitFor(std::function<bool()> ready, const QString &what, int limitMs)
{
    QElapsedTimer spent;
    spent.start();
    while (!ready()) {
        if (spent.elapsed() > limitMs) {
            shot(QStringLiteral("failed"));
            throw RoadFailure(("timed out: " + what).toStdString());
        }
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    }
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

QCoro::Task<> RoadDriver::typeKeys(const QString &text)
{
    for (const QChar c : text) {
        QWindow *window = QGuiApplication::focusWindow();
        if (!window)
            throw RoadFailure("no window has the focus to type into");
        QTest::keyClick(window, c.toLatin1());
        co_await QCoro::sleepFor(std::chrono::milliseconds(15));
    }
}

QCoro::Task<> RoadDriver::pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWindow *window = QGuiApplication::focusWindow();
    if (!window)
        throw RoadFailure("no window has the focus for a key");
    QTest::keyClick(window, key, modifiers);
    co_await settle(30);
}

QCoro::Task<> RoadDriver::commitInputMethod(const QString &preedit, const QString &commit)
{
    QObject *target = QGuiApplication::focusObject();
    if (!target)
        throw RoadFailure("no focus object for the input method");
    QInputMethodEvent composing(
        preedit, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, int(preedit.size()), 1, {})});
    QCoreApplication::sendEvent(target, &composing);
    co_await settle(40);
    QInputMethodEvent committing;
    committing.setCommitString(commit);
    QCoreApplication::sendEvent(target, &committing);
    co_await settle(40);
}

void RoadDriver::shot(const QString &name) const
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->inherits("WindowContainer")) {
            top->grab().save(_shotFolder + "/road_" + name + ".png");
            return;
        }
    }
}

QCoro::Task<> RoadDriver::settle(int ms)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
}
