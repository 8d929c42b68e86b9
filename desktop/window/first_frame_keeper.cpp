#include "window/first_frame_keeper.h"

#include "desktop/tool/window/window_size.h"
#include "menu_panel/menu_panel.h"
#include "module/helper/gesture_lock.h"
#include "tool/event/events.h"
#include "tool/log/common_log.h"
#include "tool/route/route.h"
#include "tool/route/route_navigator.h"
#include "tool/tasks/background.h"
#include "tool/tasks/detach_logged.h"
#include "widget/overlay/overlay_host.h"
#include "widget/page/page_sight.h"
#include "widget/route/navigator_view.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QSaveFile>
#include <QScreen>
#include <QWidget>

#include <chrono>
#include <cmath>
#include <optional>

// The picture in the file, as the writer last left it: its header and a hash of its pixels, enough to
// skip writing the same again without keeping the pixels (4 MB a picture at 1280×800, 33 MB at 4K).
// Two pictures of the same size that hash alike (one chance in 2^64) would leave the older in the file,
// for the next start's few hundred milliseconds before its own frame.
struct FirstFrameKeeperWritten
{
    std::optional<size_t> digest;
    FirstFrameFile::Header header;
};

namespace {

const QString kHomeRoute = QStringLiteral("/home");

int devicePixels(int logical, qreal ratio)
{
    return int(std::lround(logical * ratio));
}

// The header for `window` shown now in a picture of `pictureSize`, the next start opening the window
// at `next`; nothing when the next start would not show it so.
std::optional<FirstFrameFile::Header> headerFor(QWidget *window, QSize pictureSize, std::optional<QRect> next)
{
    if (!window || !window->isVisible() || window->isMinimized() || !window->screen())
        return std::nullopt;
    const bool maximized = window->isMaximized();
    // The next start opens the window restored at its saved size where startGeometry() puts it: a
    // picture of another size would not fit it.
    if (!maximized && (!next || window->size() != next->size()))
        return std::nullopt;
    const qreal ratio = window->devicePixelRatioF();
    const QSize device(devicePixels(window->width(), ratio), devicePixels(window->height(), ratio));
    if (pictureSize != device || device.isEmpty())
        return std::nullopt;
    FirstFrameFile::Header header;
    header.width = uint32_t(device.width());
    header.height = uint32_t(device.height());
    const QPoint at = maximized ? window->geometry().topLeft() : next->topLeft();
    header.x = devicePixels(at.x(), ratio);
    header.y = devicePixels(at.y(), ratio);
    header.maximized = maximized;
    const QSize root = window->screen()->virtualSize();
    header.rootWidth = uint32_t(devicePixels(root.width(), ratio));
    header.rootHeight = uint32_t(devicePixels(root.height(), ratio));
    return header;
}

} // namespace

FirstFrameKeeper::FirstFrameKeeper(
    QWidget *window, OverlayHost *overlay, QString path, QObject *parent, Scheduler *scheduler)
    : QObject(parent)
    , _window(window)
    , _overlay(overlay)
    , _path(std::move(path))
    , _scheduler(scheduler ? scheduler : &Scheduler::system())
    , _written(std::make_shared<FirstFrameKeeperWritten>())
{
    _writer.setMaxThreadCount(1);
    if (window)
        window->installEventFilter(this);
    EventMasterStatus::registerEvent(this, [this](const EventMasterStatus &) { forget(); });
    // A lock set when the program last ran: its home page is not shown before the lock.
    if (GestureLock::isSet())
        remove();
}

FirstFrameKeeper::~FirstFrameKeeper()
{
    cancelSettle();
}

void FirstFrameKeeper::settle()
{
    cancelSettle();
    if (_path.isEmpty())
        return; // nowhere to keep a picture: nothing to wait for
    _settle = _scheduler->schedule(std::chrono::milliseconds(settleMs), this, [this] {
        _settle = 0;
        settled();
    });
}

void FirstFrameKeeper::cancelSettle()
{
    if (_settle)
        _scheduler->cancel(_settle);
    _settle = 0;
}

void FirstFrameKeeper::settled()
{
    // The page shows it alone once what covers it has gone: the moment is waited again.
    const Sight now = sight();
    if (now == Sight::Covered) {
        settle();
        return;
    }
    takeSeen(now);
}

void FirstFrameKeeper::changed()
{
    if (_onHome)
        settle();
}

void FirstFrameKeeper::forget()
{
    _mayExist = true;
    remove();
}

void FirstFrameKeeper::remove()
{
    if (_path.isEmpty() || !_mayExist)
        return;
    _mayExist = false;
    detachLogged(write(QImage(), {}), QStringLiteral("FirstFrameKeeper.remove"));
}

bool FirstFrameKeeper::eventFilter(QObject *watched, QEvent *event)
{
    // The next start opens at the new size. On the home page its sight tells of the new size; away from
    // it, the picture of the old size goes.
    if (watched == _window && !_onHome && _pageKnown
        && (event->type() == QEvent::Resize || event->type() == QEvent::WindowStateChange))
        remove();
    return false;
}

void FirstFrameKeeper::follow(NavigatorView *pages)
{
    QPointer<NavigatorView> view(pages);
    _navigator = pages->navigator();
    connect(pages->navigator(), &RouteNavigator::routingChanged, this, [this, view](Route *top, bool) {
        if (top && top->isPage())
            pageShown(top->name(), view ? PageSight::of(view->widgetOf(top)) : nullptr);
    });
}

void FirstFrameKeeper::pageShown(const QString &name, PageSight *sight)
{
    _pageKnown = true;
    _onHome = name == kHomeRoute;
    // Only the home page's sight is followed, and only while it is on top.
    PageSight *followed = _onHome ? sight : nullptr;
    if (_sight != followed) {
        if (_sight)
            disconnect(_sight, nullptr, this, nullptr);
        _sight = followed;
        if (followed)
            connect(followed, &PageSight::shownChanged, this, &FirstFrameKeeper::changed);
    }
    if (GestureLock::isSet())
        remove();
    if (_onHome)
        settle();
    else
        cancelSettle();
}

bool FirstFrameKeeper::covered() const
{
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return true;
    // A dialog opens as a pop-up route over the pages; a menu's list stands in the window over them.
    if (_navigator && _navigator->top() && !_navigator->top()->isPage())
        return true;
    if (_window && MenuPanel::openIn(_window))
        return true;
    if (!_overlay)
        return false;
    if (_overlay->toastVisible() || _overlay->loadingVisible())
        return true;
    for (const QPointer<QWidget> &layer : _overlay->layers())
        if (layer && layer->isVisible())
            return true;
    return false;
}

// What covers the page last: a page with nowhere to keep it, not shown, behind a lock or showing something
// else than it opens with is not waited for even when something covers it.
FirstFrameKeeper::Sight FirstFrameKeeper::sight() const
{
    if (_path.isEmpty() || !_window || !_window->isVisible() || _window->isMinimized())
        return Sight::Hidden;
    if (GestureLock::isSet())
        return Sight::Locked;
    if (_sight && !_sight->showsOpening())
        return Sight::Elsewhere;
    return covered() ? Sight::Covered : Sight::Alone;
}

void FirstFrameKeeper::take()
{
    takeSeen(sight());
}

void FirstFrameKeeper::takeSeen(Sight now)
{
    switch (now) {
    case Sight::Covered:
    case Sight::Hidden:
    case Sight::Elsewhere:
        return;
    case Sight::Locked:
        remove();
        return;
    case Sight::Alone:
        break;
    }
    // Taken here, converted and written by the writer: the image is shared, not copied.
    QImage picture = _window->grab().toImage();
    const std::optional<FirstFrameFile::Header> header
        = headerFor(_window, picture.size(), WindowSizes::startGeometry());
    if (!header) {
        _mayExist = true;
        remove();
        return;
    }
    _mayExist = true;
    detachLogged(write(std::move(picture), *header), QStringLiteral("FirstFrameKeeper.write"));
}

QCoro::Task<> FirstFrameKeeper::writesDone()
{
    // One writer: this job runs, and its answer arrives, after those of every write before it.
    auto nothing = [] {};
    co_await runInBackground(std::move(nothing), &_writer);
}

QCoro::Task<> FirstFrameKeeper::write(QImage picture, FirstFrameFile::Header header)
{
    const int generation = ++_generation;
    QPointer<FirstFrameKeeper> self(this);
    auto job = [path = _path, picture = std::move(picture), header, written = _written]() mutable {
        if (picture.isNull()) {
            written->digest.reset();
            QFile::remove(path);
            return false;
        }
        // Rows without padding (32 bits a pixel always fill whole words), each pixel 0x00RRGGBB in the
        // byte order of this machine, as the X server of the same machine takes them.
        const QImage pixels = std::move(picture).convertToFormat(QImage::Format_RGB32);
        const qsizetype rows = qsizetype(header.width) * header.height * 4;
        if (pixels.sizeInBytes() != rows)
            throw AppException(QStringLiteral("首页画面的大小与窗口不符：") + path);
        const size_t digest = qHashBits(pixels.constBits(), size_t(rows));
        if (written->digest == digest && written->header == header && QFileInfo::exists(path))
            return true;
        const QString folder = QFileInfo(path).absolutePath();
        if (!QDir().mkpath(folder))
            throw AppException(QStringLiteral("无法创建文件夹：") + folder);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw AppException(QStringLiteral("无法写入：") + path + QLatin1Char(' ') + file.errorString());
        // What the window showed is the author's own: no other user reads it.
        if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw AppException(QStringLiteral("无法设置权限：") + path);
        const auto head = FirstFrameFile::encodeHeader(header);
        if (file.write(reinterpret_cast<const char *>(head.data()), qsizetype(head.size()))
                != qsizetype(head.size())
            || file.write(reinterpret_cast<const char *>(pixels.constBits()), rows) != rows || !file.commit())
            throw AppException(QStringLiteral("无法写入：") + path + QLatin1Char(' ') + file.errorString());
        written->digest = digest;
        written->header = header;
        return true;
    };
    const bool written = co_await runInBackground(std::move(job), &_writer);
    // A later picture's write has the last word.
    if (self && generation == _generation)
        emit pictureKept(written);
}
