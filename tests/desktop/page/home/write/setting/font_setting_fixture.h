#pragma once

#include "testkit/services/services_test.h"
#include "testkit/wait.h"
#include "tool/app/completer.h"
#include "tool/storage/local_value_storage.h"
#include "widget/window_fixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVariant>

#include <memory>
#include <ostream>

// Failures show texts as texts.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &texts, std::ostream *os)
{
    *os << '[' << texts.join(QStringLiteral(", ")).toStdString() << ']';
}

// The settings store in a temporary home and a shown window where the dialogs open.
class FontSettingFixture : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        window = std::make_unique<TestWindow>();
    }

    void TearDown() override
    {
        window.reset();
        QCoreApplication::processEvents();
        ServicesTest::TearDown();
    }

    // Opens the dialog and waits until it is ready.
    template<typename D> Completer<QVariant> open(D *dialog)
    {
        auto completion = dialog->open();
        waitUntil([&] { return dialog->isReady(); });
        return completion;
    }

    static void mouse(QWidget *widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons,
        Qt::MouseButton button = Qt::LeftButton)
    {
        QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }

    // A press at `from`, a move to `to` and the release there.
    static void drag(QWidget *widget, QPointF from, QPointF to)
    {
        mouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(widget, QEvent::MouseMove, to, Qt::LeftButton, Qt::NoButton);
        mouse(widget, QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    static void click(QWidget *widget, QPointF at, Qt::MouseButton button = Qt::LeftButton)
    {
        mouse(widget, QEvent::MouseButtonPress, at, button, button);
        mouse(widget, QEvent::MouseButtonRelease, at, Qt::NoButton, button);
    }
    static void click(QWidget *widget) { click(widget, QRectF(widget->rect()).center()); }

    // The stored text of a key, "<absent>" when there is none.
    static QString stored(const QString &key)
    {
        return kv().getString(key).value_or(QStringLiteral("<absent>"));
    }

    std::unique_ptr<TestWindow> window;
};
