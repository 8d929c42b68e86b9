/*
 * Keeps one widget for each route of a navigator and stacks them in route order. A push builds or
 * adopts a widget, records it and calls relayout(); a removal disposes the page, drops its records
 * and calls relayout() again. The widget, cover and push-order records must change together, since
 * relayout() relies on the first two and the destructor on the push order. There is no layout
 * object, so sizes are set by hand on push and on resize.
 */
#include "widget/route/navigator_view.h"

#include "tool/log/common_log.h"
#include "tool/route/route.h"
#include "tool/route/route_navigator.h"
#include "widget/page/base_state.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QVBoxLayout>

UnknownRoutePage::UnknownRoutePage(const QString &name, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("未注册的路由 route:") + name, this);
    label->setObjectName(QStringLiteral("unknownRouteText"));
    // Keeps QLabel from detecting markup in the name and rendering it as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    // The application's palette: the theme's background and text, following a switch.
    setAutoFillBackground(true);
}

ErrorBox::ErrorBox(const QString &text, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("errorText"));
    // Error text may contain angle brackets, which must appear as written.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label);
    setAutoFillBackground(true);
}

QString ErrorBox::text() const
{
    return findChild<QLabel *>()->text();
}

QString UnknownRoutePage::text() const
{
    return findChild<QLabel *>()->text();
}

NavigatorView::NavigatorView(
    RouteNavigator *navigator, PageTable table, std::optional<int> routeId, QWidget *parent)
    : QWidget(parent)
    , _navigator(navigator)
    , _table(std::move(table))
    , _routeId(routeId)
{
    connect(navigator, &RouteNavigator::routePushed, this, &NavigatorView::onPushed);
    connect(navigator, &RouteNavigator::routeRemoved, this, &NavigatorView::onRemoved);
    // The callback is stored in the navigator and may be called after this view is gone; the
    // guarded pointer then makes it answer false.
    QPointer<NavigatorView> self(this);
    navigator->setKnownPages([self](const QString &name) { return self && self->_table.find(name); });
    // Runs after the signals are connected; routes that already have a widget are skipped, so
    // calling it again adds nothing twice.
    syncExisting();
}

NavigatorView::~NavigatorView()
{
    // Null when the navigator was destroyed first. Disconnecting before the loop keeps a route
    // removed during disposal from changing _pushOrder while it is being walked.
    if (_navigator)
        disconnect(_navigator, nullptr, this, nullptr);
    // The pages are still whole here; once QWidget deletes them, a view model disposed from
    // ~BaseState could call into a page whose own class is gone. Top page first.
    for (auto it = _pushOrder.crbegin(); it != _pushOrder.crend(); ++it) {
        // The route pointers serve only as hash keys here and are not dereferenced, as the routes
        // may be gone already. Pop-ups, error boxes and unknown-route pages are not BaseState and
        // are passed over.
        if (auto *state = qobject_cast<BaseState *>(_widgets.value(*it)))
            state->disposeState();
    }
}

void NavigatorView::syncExisting()
{
    if (!_navigator)
        return;
    for (auto *route : _navigator->routes()) {
        if (!_widgets.contains(route))
            onPushed(route);
    }
}

QWidget *NavigatorView::topWidget() const
{
    return _navigator && _navigator->top() ? _widgets.value(_navigator->top()) : nullptr;
}

// A route that brings its own view wins over the table, is drawn over the route below and leaves
// the transition at the caller's default. The results other than the widget come back through the
// reference parameters.
QWidget *NavigatorView::buildPage(Route *route, bool &covers, PageTransition &transition, int &durationMs)
{
    if (auto *view = qobject_cast<QWidget *>(route->view())) {
        covers = false;
        return view;
    }
    const PageDefinition *definition = _table.find(route->name());
    if (!definition) {
        covers = true;
        return new UnknownRoutePage(route->name());
    }
    // Set before the page is built, so an error box shown in its place covers and enters as the
    // page would have.
    covers = definition->covers;
    transition = definition->transition;
    durationMs = definition->durationMs;
    // Declared outside the try block so that a page that fails in attachRoute() or start() can be
    // deleted. It is still null if the builder threw, and deleting null does nothing.
    BaseState *page = nullptr;
    try {
        page = definition->builder();
        page->attachRoute(route, _routeId);
        page->start();
        return page;
    } catch (const std::exception &error) {
        delete page;
        // A page that fails to build shows the error in its place; the rest keeps working.
        const QString text = QString::fromUtf8(error.what());
        CommonLog::logError(QStringLiteral("ErrorWidget: ") + text);
        return new ErrorBox(text);
    }
}

void NavigatorView::onPushed(Route *route)
{
    bool covers = true;
    PageTransition transition = PageTransition::None;
    int durationMs = 0;
    QWidget *widget = buildPage(route, covers, transition, durationMs);
    // setParent() leaves the widget hidden; relayout() below decides whether to show it, and needs
    // the new records for that.
    widget->setParent(this);
    widget->setGeometry(rect());
    _widgets.insert(route, widget);
    _pushOrder.append(route);
    _covers.insert(route, covers);
    relayout();

    // A page that comes while the view is off screen (the window before its first frame, or hidden)
    // is shown as it is.
    if (!isVisible())
        return;
    if (transition == PageTransition::Fade && durationMs > 0) {
        auto *effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
        auto *animation = new QPropertyAnimation(effect, "opacity", widget);
        animation->setDuration(durationMs);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        // Clearing the effect deletes it, so the page is painted directly again once the fade
        // ends. The animation is a child of the page and goes with it if the page is removed
        // early.
        connect(animation, &QPropertyAnimation::finished, widget,
            [widget] { widget->setGraphicsEffect(nullptr); });
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    } else if (transition == PageTransition::SlideUp && durationMs > 0) {
        auto *animation = new QPropertyAnimation(widget, "pos", widget);
        animation->setDuration(durationMs);
        // Starts just below the visible area: in a view 600 high the page moves from y 600 to 0.
        animation->setStartValue(QPoint(0, height()));
        animation->setEndValue(QPoint(0, 0));
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

void NavigatorView::onRemoved(Route *route)
{
    // Gives null for a route without a widget. Taking the entry out first makes relayout() pass
    // over this route.
    QWidget *widget = _widgets.take(route);
    _pushOrder.removeAll(route);
    _covers.remove(route);
    if (widget) {
        if (auto *state = qobject_cast<BaseState *>(widget))
            state->disposeState();
        widget->hide();
        // Disposal is immediate but deletion waits for the event loop, because the removal may
        // have been triggered by the page's own handler, still on the call stack.
        widget->deleteLater();
    }
    relayout();
}

// Walks from the top route down and hides what lies below the first covering one. With A and B
// covering and C on top not covering, C and B are shown and A is hidden.
void NavigatorView::relayout()
{
    if (!_navigator)
        return;
    const auto &routes = _navigator->routes();
    bool covered = false;
    for (auto it = routes.crbegin(); it != routes.crend(); ++it) {
        QWidget *widget = _widgets.value(*it);
        if (!widget)
            continue;
        widget->setVisible(!covered);
        if (!covered)
            widget->raise();
        // Set after the widget's own visibility, so the covering page itself stays shown.
        if (_covers.value(*it))
            covered = true;
    }
    // Raise visible widgets bottom-up so the top route is drawn last.
    for (auto *route : routes) {
        if (auto *widget = _widgets.value(route); widget && widget->isVisible())
            widget->raise();
    }
    // The keyboard is with the top route (Escape reaches it), unless it is in there already: a
    // dialog that closed gave it back to where it was.
    if (auto *top = topWidget()) {
        QWidget *focus = top->window()->focusWidget();
        // Focus is left alone only if it is on a visible widget that is the top page or inside it.
        if (!focus || !focus->isVisible() || (focus != top && !top->isAncestorOf(focus)))
            top->setFocus();
    }
}

void NavigatorView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Hidden pages are resized too, so that they have the right size when uncovered.
    for (auto *widget : std::as_const(_widgets))
        widget->setGeometry(rect());
}
