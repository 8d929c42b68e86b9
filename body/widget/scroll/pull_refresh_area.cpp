/*
 * Turns pulling down at the top of a scroll area into a refresh request. viewportEvent translates
 * wheel and left-button drags into a distance for pullTo, which switches between pulling and
 * armed. release then folds the header away or, when armed, emits refreshRequested. The receiver
 * must answer with finishRefresh, which shows the outcome until the _outcome timer calls fold.
 * _pull serves as both the pulled distance and the header's height.
 */
#include "widget/scroll/pull_refresh_area.h"

#include "tool/theme/themes.h"
#include "widget/display/themed_text.h"

#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

PullRefreshArea::PullRefreshArea(QWidget *parent)
    : QScrollArea(parent)
    , _header(new QLabel(this))
    , _wheelRest(new QTimer(this))
    , _outcome(new QTimer(this))
{
    _header->setAlignment(Qt::AlignCenter);
    ThemedText::followColour(_header, QPalette::WindowText, [] { return themes::colorTextDisable(); });
    _header->hide();
    _wheelRest->setSingleShot(true);
    _wheelRest->setInterval(wheelRestMs);
    connect(_wheelRest, &QTimer::timeout, this, &PullRefreshArea::release);
    _outcome->setSingleShot(true);
    _outcome->setInterval(outcomeMs);
    connect(_outcome, &QTimer::timeout, this, &PullRefreshArea::fold);
}

bool PullRefreshArea::atTop() const
{
    return verticalScrollBar()->value() == verticalScrollBar()->minimum();
}

bool PullRefreshArea::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Wheel: {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        // Without pixel data a usual wheel notch of 120 becomes 30, which adds 15 to the pull.
        const int delta
            = wheel->pixelDelta().isNull() ? wheel->angleDelta().y() / 4 : wheel->pixelDelta().y();
        const bool pulled = _state == State::pulling || _state == State::armed;
        // A delta of zero or less is taken only while a pull is open, where it shrinks the pull;
        // otherwise the content scrolls as usual.
        if (!takesPull() || !atTop() || (delta <= 0 && !pulled)) {
            if (wheel->phase() == Qt::ScrollEnd && pulled)
                release();
            break;
        }
        pullTo(_pull + delta / 2);
        // A touchpad reports the end of its gesture; a plain wheel has no phases, so a pause of
        // wheelRestMs counts as letting go, and each further notch restarts the wait.
        if (wheel->phase() == Qt::ScrollEnd)
            release();
        else if (wheel->phase() == Qt::NoScrollPhase)
            _wheelRest->start();
        return true;
    }
    case QEvent::MouseButtonPress: {
        const auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() != Qt::LeftButton || !takesPull() || !atTop())
            break;
        // Taken, so that the moves of this press come here.
        _dragFrom = qRound(press->position().y());
        event->accept();
        return true;
    }
    case QEvent::MouseMove: {
        const auto *move = static_cast<QMouseEvent *>(event);
        if (!_dragFrom || !(move->buttons() & Qt::LeftButton))
            break;
        // The pull is half the pointer's travel: from y = 10 to 110 asks for 50, and moving above
        // the start is clamped to 0.
        pullTo((qRound(move->position().y()) - *_dragFrom) / 2);
        return true;
    }
    case QEvent::MouseButtonRelease:
        // The exchange ends the drag in either case, but only an open pull counts as letting go.
        if (std::exchange(_dragFrom, std::nullopt) && _pull > 0) {
            release();
            return true;
        }
        break;
    default:
        break;
    }
    return QScrollArea::viewportEvent(event);
}

void PullRefreshArea::pullTo(int distance)
{
    if (!takesPull())
        return;
    _pull = std::clamp(distance, 0, maxPull);
    if (_pull == 0) {
        fold();
        return;
    }
    _state = _pull >= threshold ? State::armed : State::pulling;
    _header->setText(_state == State::armed ? QStringLiteral("松手刷新哦") : QStringLiteral("下拉刷新"));
    placeHeader();
}

void PullRefreshArea::release()
{
    // Stopped first, so a pending wheel pause cannot release the same pull again.
    _wheelRest->stop();
    if (_state != State::armed) {
        if (_state == State::pulling)
            fold();
        return;
    }
    // Set before the signal, so a slot that calls finishRefresh at once finds the state it
    // requires.
    _state = State::refreshing;
    // The header settles at the threshold height for as long as the refresh runs.
    _pull = threshold;
    _header->setText(QStringLiteral("正在刷新..."));
    placeHeader();
    emit refreshRequested();
}

void PullRefreshArea::finishRefresh(bool succeeded)
{
    // A second call, or one without a refresh under way, is ignored.
    if (_state != State::refreshing)
        return;
    _state = State::ended;
    _header->setText(succeeded ? QStringLiteral("刷新完成") : QStringLiteral("刷新失败，请稍后再试"));
    _outcome->start();
}

void PullRefreshArea::fold()
{
    _outcome->stop();
    _state = State::idle;
    _pull = 0;
    placeHeader();
}

void PullRefreshArea::placeHeader()
{
    // The margin opens a strip of _pull above the viewport, and the header fills exactly that
    // strip inside the frame; at 0 both disappear.
    setViewportMargins(0, _pull, 0, 0);
    _header->setVisible(_pull > 0);
    const int frame = frameWidth();
    _header->setGeometry(frame, frame, width() - 2 * frame, _pull);
}

void PullRefreshArea::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    placeHeader();
}
