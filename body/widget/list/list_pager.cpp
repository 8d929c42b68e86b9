/*
 * Asks for a list's next page when the reader scrolls to the end, turns the wheel there, or the
 * rows do not yet fill the area. The three ways meet in ask, which lets one page load at a time
 * and starts run; after a success run schedules another look at whether the area is full. _state
 * decides what may happen next, and setState keeps the footer in step with it. rowsChanged is the
 * entry point for rows that changed by other means than a page load.
 */
#include "widget/list/list_pager.h"

#include "tool/tasks/detach_logged.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

ListPager::ListPager(QAbstractScrollArea *area, Source source, Texts texts, QObject *parent)
    : QObject(parent ? parent : area)
    , _area(area)
    , _source(std::move(source))
    , _texts(std::move(texts))
    , _wheelRest(new QTimer(this))
{
    _wheelRest->setSingleShot(true);
    _wheelRest->setInterval(wheelRestMs);
    connect(_wheelRest, &QTimer::timeout, this, &ListPager::release);
    QScrollBar *bar = area->verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, &ListPager::scheduleFill);
    connect(bar, &QScrollBar::valueChanged, this, [this](int value) {
        const QScrollBar *moved = _area ? _area->verticalScrollBar() : nullptr;
        // A maximum of 0 means there is nothing to scroll; that case belongs to checkFill.
        if (moved && moved->maximum() > 0 && value >= moved->maximum())
            ask(Trigger::end);
    });
    // Show and resize events are watched on the area, wheel events on its viewport, so the filter
    // sits on both.
    area->installEventFilter(this);
    area->viewport()->installEventFilter(this);
}

ListPager::ListPager(QAbstractScrollArea *area, Source source, QObject *parent)
    : ListPager(area, std::move(source), Texts(), parent)
{ }

void ListPager::setFooter(QLabel *footer)
{
    _footer = footer;
    // A footer set late shows the current state at once.
    showState(_state);
}

bool ListPager::atEnd() const
{
    const QScrollBar *bar = _area ? _area->verticalScrollBar() : nullptr;
    return bar && bar->value() >= bar->maximum();
}

void ListPager::rowsChanged()
{
    if (_state == State::loading)
        return;
    // Changed rows lift the stop that a fill page without new rows had set.
    _fillStalled = false;
    if (_source.busy()) {
        // A refresh on its way: the pager looks again when its rows come.
        _state = State::idle;
        // Only the footer says loading. With _state itself at loading, the next rowsChanged would
        // return at once and the pager would stay stuck.
        showState(State::loading);
        return;
    }
    setState(_source.hasMore() ? State::idle : State::noMore);
    scheduleFill();
}

bool ListPager::eventFilter(QObject *watched, QEvent *event)
{
    if (!_area)
        return false;
    if (watched == _area && (event->type() == QEvent::Show || event->type() == QEvent::Resize)) {
        scheduleFill();
    } else if (watched == _area->viewport() && event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        // Devices without pixel deltas report only an angle. A negative y turns towards the end.
        const int delta = wheel->pixelDelta().isNull() ? wheel->angleDelta().y() : wheel->pixelDelta().y();
        if (delta < 0 && atEnd()) {
            const bool canArm = _state == State::idle || _state == State::done || _state == State::failed
                || _state == State::armed;
            if (canArm && !_source.busy() && _source.hasMore()) {
                setState(State::armed);
                // A finished gesture asks at once; otherwise each turn restarts the timer, and the
                // page is asked after a rest of wheelRestMs.
                if (wheel->phase() == Qt::ScrollEnd)
                    release();
                else
                    _wheelRest->start();
            } else if (!_source.hasMore() && _state != State::loading) {
                setState(State::noMore);
            }
        }
    }
    // The event is not consumed, so the area still scrolls and resizes as usual.
    return false;
}

void ListPager::release()
{
    _wheelRest->stop();
    // Another trigger may have started the page while the timer was running.
    if (_state != State::armed)
        return;
    // What the footer said before the wheel, should the page not be asked after all.
    setState(State::idle);
    ask(Trigger::wheel);
}

void ListPager::scheduleFill()
{
    // Several changes within one turn of the event loop lead to a single check.
    if (_fillScheduled)
        return;
    _fillScheduled = true;
    // After the layouts the change asked for, which set the scroll bar's range.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the check, so that a change during it can schedule the next one.
        _fillScheduled = false;
        checkFill();
    });
}

void ListPager::checkFill()
{
    if (!_area || !_area->isVisible() || _fillStalled)
        return;
    // The rows just added are laid out first: their layout sets the scroll bar's range.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Sending events can run code that deletes the area, hence the second test. A maximum above 0
    // means the rows already overflow it.
    if (!_area || _area->verticalScrollBar()->maximum() > 0)
        return;
    ask(Trigger::fill);
}

void ListPager::ask(Trigger trigger)
{
    if (_state == State::loading || _source.busy())
        return;
    if (!_source.hasMore()) {
        setState(State::noMore);
        return;
    }
    // A failed page is not asked again by itself: the author scrolls or turns the wheel for it.
    if (trigger == Trigger::fill && _state == State::failed)
        return;
    // Set before run starts, so a trigger that fires during the load returns early.
    setState(State::loading);
    detachLogged(run(trigger), QStringLiteral("ListPager.load"));
}

QCoro::Task<> ListPager::run(Trigger trigger)
{
    QPointer<ListPager> self(this);
    const int before = _source.rowCount();
    emit loadStarted();
    bool succeeded = false;
    try {
        auto loading = _source.load();
        succeeded = co_await std::move(loading);
    } catch (...) {
        succeeded = false;
        // Leaves the loading state before the exception goes on; otherwise ask would refuse every
        // later page.
        if (self)
            self->setState(State::failed);
        throw;
    }
    // The pager can be deleted during the wait, and _source is a member of it.
    if (!self)
        co_return;
    const int after = _source.rowCount();
    // A fill page that adds no rows stops the filling, or a source that still claims more would be
    // asked without end: 20 rows before and 20 after stall it, 25 after let it go on.
    if (succeeded)
        _fillStalled = trigger == Trigger::fill && after <= before;
    setState(!succeeded ? State::failed : _source.hasMore() ? State::done : State::noMore);
    emit loadFinished(succeeded);
    // One page may be too short for a tall area, and the scroll range then stays unchanged and
    // sends no signal.
    if (succeeded)
        scheduleFill();
}

void ListPager::setState(State state)
{
    _state = state;
    showState(state);
}

void ListPager::showState(State state)
{
    if (!_footer)
        return;
    QString text;
    switch (state) {
    case State::idle:
        text = _texts.idle;
        break;
    case State::armed:
        text = _texts.armed;
        break;
    case State::loading:
        text = _texts.loading;
        break;
    case State::done:
        // Without a text of its own, done shows the idle text.
        text = _texts.done.isEmpty() ? _texts.idle : _texts.done;
        break;
    case State::failed:
        text = _texts.failed;
        break;
    case State::noMore:
        text = _texts.noMore;
        break;
    }
    // A state with an empty text leaves the footer as it was.
    if (!text.isEmpty())
        _footer->setText(text);
}
