#include "window/first_frame_keeper.h"

#include "desktop/platform/first_frame/first_frame_file.h"
#include "desktop/tool/window/window_size.h"
#include "tool/event/events.h"
#include "tool/log/common_log.h"
#include "tool/route/route.h"
#include "tool/route/route_navigator.h"
#include "tool/tasks/background.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/theme_provider.h"
#include "widget/overlay/overlay_host.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

const QString kHomeRoute = QStringLiteral("/home");

int devicePixels(int logical, qreal ratio)
{
    return int(std::lround(logical * ratio));
}

} // namespace

FirstFrameKeeper::FirstFrameKeeper(QWidget *window, OverlayHost *overlay, QString path, QObject *parent)
    : QObject(parent)
    , _window(window)
    , _overlay(overlay)
    , _path(std::move(path))
{
    _writer.setMaxThreadCount(1);
    _settle.setSingleShot(true);
    _settle.setInterval(settleMs);
    connect(&_settle, &QTimer::timeout, this, &FirstFrameKeeper::take);
    if (window)
        window->installEventFilter(this);
    EventMasterStatus::registerEvent(this, [this](const EventMasterStatus &) { forget(); });
    EventMasterInfo::registerEvent(this, [this](const EventMasterInfo &) { changed(); });
    connect(ThemeProvider::instance(), &ThemeProvider::themeChanged, this, &FirstFrameKeeper::changed);
}

void FirstFrameKeeper::changed()
{
    if (_onHome)
        _settle.start();
}

void FirstFrameKeeper::forget()
{
    _settle.stop();
    if (!_path.isEmpty())
        detachLogged(write(QByteArray()), QStringLiteral("FirstFrameKeeper.forget"));
    changed();
}

bool FirstFrameKeeper::eventFilter(QObject *watched, QEvent *event)
{
    // The next start opens at the new size: the picture follows once the window has settled.
    if (watched == _window && _onHome
        && (event->type() == QEvent::Resize || event->type() == QEvent::WindowStateChange))
        _settle.start();
    return false;
}

void FirstFrameKeeper::follow(RouteNavigator *navigator)
{
    connect(navigator, &RouteNavigator::routingChanged, this, [this](Route *top, bool) {
        if (top && top->isPage())
            pageShown(top->name());
    });
}

void FirstFrameKeeper::pageShown(const QString &name)
{
    _onHome = name == kHomeRoute;
    if (_onHome)
        _settle.start();
    else
        _settle.stop();
}

bool FirstFrameKeeper::covered() const
{
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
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

void FirstFrameKeeper::take()
{
    if (_path.isEmpty() || !_window || !_window->isVisible() || _window->isMinimized() || covered())
        return;
    const QSize nextSize
        = WindowSizes::place(WindowSizes::loadWindowSize(), WindowSizes::getMinimumSize().toSize(),
            _window->screen() ? _window->screen()->availableGeometry() : QRect(QPoint(), _window->size()))
              .size();
    const QImage picture = _window->grab().toImage();
    detachLogged(write(encode(_window, picture, nextSize)), QStringLiteral("FirstFrameKeeper.write"));
}

QByteArray FirstFrameKeeper::encode(QWidget *window, const QImage &picture, QSize nextSize)
{
    if (!window || !window->isVisible() || window->isMinimized() || !window->screen())
        return {};
    const bool maximized = window->isMaximized();
    // The next start opens the window restored at its saved size, centred: a picture of another size
    // would not fit it.
    if (!maximized && window->size() != nextSize)
        return {};
    const qreal ratio = window->devicePixelRatioF();
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    const QSize device(devicePixels(window->width(), ratio), devicePixels(window->height(), ratio));
    if (pixels.size() != device || device.isEmpty())
        return {};
    FirstFrameFile::Header header;
    header.width = uint32_t(device.width());
    header.height = uint32_t(device.height());
    header.devicePixelRatio = ratio;
    QPoint at = window->geometry().topLeft();
    if (!maximized) {
        // Where the next start places it.
        const QRect available = window->screen()->availableGeometry();
        at = available.topLeft()
            + QPoint(qMax(0, (available.width() - nextSize.width()) / 2),
                qMax(0, (available.height() - nextSize.height()) / 2));
    }
    header.x = devicePixels(at.x(), ratio);
    header.y = devicePixels(at.y(), ratio);
    header.maximized = maximized;
    const QSize root = window->screen()->virtualSize();
    header.rootWidth = uint32_t(devicePixels(root.width(), ratio));
    header.rootHeight = uint32_t(devicePixels(root.height(), ratio));
    // Rows without padding, each pixel 0x00RRGGBB in the byte order of this machine, as the X server of
    // the same machine takes them.
    std::vector<uint8_t> rows(size_t(device.width()) * device.height() * 4);
    const size_t rowBytes = size_t(device.width()) * 4;
    for (int y = 0; y < device.height(); ++y)
        std::memcpy(rows.data() + y * rowBytes, pixels.constScanLine(y), rowBytes);
    const std::vector<uint8_t> file = FirstFrameFile::encode(header, rows.data());
    return QByteArray(reinterpret_cast<const char *>(file.data()), qsizetype(file.size()));
}

QCoro::Task<> FirstFrameKeeper::write(QByteArray bytes)
{
    const int generation = ++_generation;
    QPointer<FirstFrameKeeper> self(this);
    auto job = [path = _path, bytes = std::move(bytes)] {
        if (bytes.isEmpty()) {
            QFile::remove(path);
            return false;
        }
        const QString folder = QFileInfo(path).absolutePath();
        if (!QDir().mkpath(folder))
            throw AppException(QStringLiteral("无法创建文件夹：") + folder);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw AppException(QStringLiteral("无法写入：") + path + QLatin1Char(' ') + file.errorString());
        // What the window showed is the author's own: no other user reads it.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (file.write(bytes) != bytes.size() || !file.commit())
            throw AppException(QStringLiteral("无法写入：") + path + QLatin1Char(' ') + file.errorString());
        return true;
    };
    const bool written = co_await runInBackground(std::move(job), &_writer);
    // A later picture's write has the last word.
    if (self && generation == _generation)
        emit pictureKept(written);
}
