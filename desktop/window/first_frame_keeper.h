#pragma once

#include "desktop/platform/first_frame/first_frame_file.h"
#include "tool/event/scheduler.h"

#include <QCoroTask>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <memory>

class NavigatorView;
class OverlayHost;
class PageSight;
class QWidget;
class RouteNavigator;
struct FirstFrameKeeperWritten;

// Keeps the picture of the home page that the next start shows before Qt is up: once the home page
// has stayed on top for a moment after it came there (the start's first page, or a way back to it),
// the window's client area is taken and written off this thread, with where it stood, to `path`.
// Not on every repaint: one picture per visit, and again once what the home page shows has settled
// after its sight said it changed (the shelf, the account box, the menu, its size, the theme); a
// picture like the last one written is not written again. While a toast, the waiting ring, an
// overlay, a dialog or a menu covers the page the moment waits for it to go; while the page shows
// something else than it opens with (another tab, a page of the bookshelf, the shelf scrolled down)
// nothing is taken and the last picture stays. When the next start would open the window at another
// size the picture is removed instead, as it is when the window is resized away from the home page. A
// login or logout removes it at once: one account's home page is not shown at a start that may be
// another's. Nothing is kept while a pattern lock is set: the home page stays behind the lock.
class FirstFrameKeeper : public QObject
{
    Q_OBJECT

public:
    static constexpr int settleMs = 1500;

    // `scheduler`: where the moment is waited (the event loop's timers when none).
    FirstFrameKeeper(QWidget *window, OverlayHost *overlay, QString path, QObject *parent = nullptr,
        Scheduler *scheduler = nullptr);
    ~FirstFrameKeeper() override;

    // Follows the pages coming on top of the navigator `pages` shows, and the home page's sight.
    void follow(NavigatorView *pages);
    // The page `name` came on top; `sight` tells what it shows, when it tells.
    void pageShown(const QString &name, PageSight *sight = nullptr);
    // Takes the picture now, if the window shows the page alone, and writes it.
    void take();
    // For tests: completes once every write or removal asked before it is done, and pictureKept()
    // heard of it, so that a test can see that nothing was written. The program never waits for it.
    QCoro::Task<> writesDone();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // The picture was written to the file (or removed, when `written` is false).
    void pictureKept(bool written);

private:
    // What the window shows of the page, as far as the picture goes.
    enum class Sight {
        Covered, // a toast, the waiting ring, an overlay, a dialog, a menu or a popup is over it
        Hidden, // not shown, minimised, or no file to keep it in
        Locked, // a pattern lock is set: nothing is kept
        Elsewhere, // the page shows something else than it opens with: the last picture stays
        Alone,
    };

    bool covered() const;
    Sight sight() const;
    void takeSeen(Sight now);
    // What the home page shows changed: a picture is taken again once it has settled.
    void changed();
    void forget();
    void settle();
    void settled();
    void cancelSettle();
    // Removes the file unless it is known to be gone.
    void remove();
    // A null `picture` removes the file.
    QCoro::Task<> write(QImage picture, FirstFrameFile::Header header);

    QPointer<QWidget> _window;
    QPointer<OverlayHost> _overlay;
    // The pages followed, over which dialogs open.
    QPointer<RouteNavigator> _navigator;
    // The home page's, while it is on top.
    QPointer<PageSight> _sight;
    QString _path;
    Scheduler *_scheduler;
    Scheduler::Id _settle = 0;
    // One writer, so that pictures reach the file in the order they were taken.
    QThreadPool _writer;
    // What the writer last put in the file; touched only by the writer's jobs.
    std::shared_ptr<FirstFrameKeeperWritten> _written;
    int _generation = 0;
    bool _onHome = false;
    bool _pageKnown = false;
    // The file may hold a picture (one may be left by the last run).
    bool _mayExist = true;
};
