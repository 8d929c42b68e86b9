#pragma once

#include <QApplication>
#include <QCoroTask>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>
#include <stdexcept>

// Drives the real program in its real window the way an author does: mouse clicks and key presses
// go through the platform's event path (the same path an X server's events take), and Chinese text
// arrives as an input method commits it. Each step waits for what the author would wait for and
// fails with the step's name when it does not come.
class RoadDriver
{
public:
    explicit RoadDriver(QString shotFolder);

    // Starts the program in this process's QApplication and walks `walk` through its window; ends
    // with closing the window. A failure is printed with the road's name and ends the process at
    // once (a failed road may leave a dialog waiting). The exit status of the run.
    static int runProgram(
        const char *name, QString shotFolder, std::function<QCoro::Task<>(RoadDriver &)> walk);

    const QString &shotFolder() const { return _shotFolder; }

    // Waits until `ready` answers true, polling on the event loop; throws "<what>" after the limit.
    QCoro::Task<> waitFor(std::function<bool()> ready, const QString &what, int limitMs = 20000);
    // The first visible widget of type T (with this object name when given) that `match` accepts.
    template<typename T> static T *find(const std::function<bool(T *)> &match = {})
    {
        for (QWidget *widget : QApplication::allWidgets()) {
            auto *typed = qobject_cast<T *>(widget);
            if (typed && typed->isVisible() && (!match || match(typed)))
                return typed;
        }
        return nullptr;
    }
    // The program's main window while it shows.
    static QWidget *programWindow();
    // A visible button, label or control known by `text` (its text or accessible name).
    static QWidget *findText(const QString &text);

    // A left click in the middle of the widget (or at `at`, in its coordinates).
    QCoro::Task<> click(QWidget *widget, QPoint at = QPoint(-1, -1));
    QCoro::Task<> doubleClick(QWidget *widget, QPoint at = QPoint(-1, -1));
    // Plain key presses into the window that has the focus, one per character.
    QCoro::Task<> typeKeys(const QString &text);
    QCoro::Task<> pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // What an input method does when the author picks a candidate: a preedit, then the commit.
    QCoro::Task<> commitInputMethod(const QString &preedit, const QString &commit);

    // Closes the window as the author does, answers the exit question when it comes, and waits
    // until the window has gone.
    QCoro::Task<> closeProgram();

    // Saves the program's window into the shot folder as <name>.png.
    void shot(const QString &name) const;
    QCoro::Task<> settle(int ms = 150);

private:
    // Waits until a window has the keyboard.
    QCoro::Task<> keyboardReady();

    QString _shotFolder;
};

class RoadFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
