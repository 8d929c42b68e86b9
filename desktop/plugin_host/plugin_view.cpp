/*
 * Gives plug-ins, through a C table, the native window and a way to say where the text caret is.
 * The caret rectangle is converted from physical pixels to the focus object's coordinates and
 * stored; an event filter on that object then puts it over the object's own cursor-rectangle
 * answer. The filter sits on one object at a time and comes off when the focus moves on or the
 * view is destroyed.
 */
#include "desktop/plugin_host/plugin_view.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodQueryEvent>
#include <QWindow>

#include <algorithm>

PluginView::PluginView(QWidget *window, QObject *parent)
    : QObject(parent)
    , _window(window)
{
    _api.host_data = this;
    _api.native_window = [](CorvanePluginView *view) -> void * {
        PluginView *host = self(view);
        return host != nullptr ? host->nativeWindow() : nullptr;
    };
    _api.set_input_method_rect
        = [](CorvanePluginView *view, int32_t left, int32_t top, int32_t right, int32_t bottom) {
              if (PluginView *host = self(view))
                  host->setInputMethodRect(left, top, right, bottom);
          };
    connect(qGuiApp, &QGuiApplication::focusObjectChanged, this, [this](QObject *focus) {
        if (focus != _target)
            clearTarget();
    });
}

PluginView::~PluginView()
{
    clearTarget();
}

void *PluginView::nativeWindow() const
{
    if (!_window)
        return nullptr;
    return reinterpret_cast<void *>(_window->window()->winId());
}

void PluginView::setInputMethodRect(qint32 left, qint32 top, qint32 right, qint32 bottom)
{
    QObject *focus = QGuiApplication::focusObject();
    QWindow *window = QGuiApplication::focusWindow();
    if (focus == nullptr || window == nullptr) {
        clearTarget();
        return;
    }
    // Input methods ignore an empty rectangle, so a caret of no width still counts one pixel.
    const qreal ratio = window->devicePixelRatio();
    // Edges 10 and 10 give 1, and so does an inverted pair such as 10 and 4. Subtracting as qreal
    // keeps extreme qint32 edges from overflowing.
    const qreal width = std::max<qreal>(qreal(right) - qreal(left), 1);
    const qreal height = std::max<qreal>(qreal(bottom) - qreal(top), 1);
    // At ratio 2 the edges 200, 100, 204, 140 become x 100, y 50, width 2, height 20.
    const QRectF inWindow(left / ratio, top / ratio, width / ratio, height / ratio);

    if (focus != _target) {
        clearTarget();
        _target = focus;
        focus->installEventFilter(this);
    }
    // The input method maps the focus object's answer with this transform into the window.
    _targetRect = QGuiApplication::inputMethod()->inputItemTransform().inverted().mapRect(inWindow);
    // Makes the input method query the focus object again, which is when eventFilter hands out the
    // new rectangle.
    QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
}

bool PluginView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != _target || event->type() != QEvent::InputMethodQuery)
        return false;
    auto *query = static_cast<QInputMethodQueryEvent *>(event);
    if (!(query->queries() & Qt::ImCursorRectangle))
        return false;
    // Let the object answer the rest of the query, then put our rectangle in.
    watched->event(event);
    query->setValue(Qt::ImCursorRectangle, _targetRect);
    // The object has already handled the query in the direct call above; delivering it again would
    // overwrite the rectangle.
    return true;
}

void PluginView::clearTarget()
{
    if (_target)
        _target->removeEventFilter(this);
    _target = nullptr;
}

PluginView *PluginView::self(CorvanePluginView *view)
{
    return view != nullptr ? static_cast<PluginView *>(view->host_data) : nullptr;
}
