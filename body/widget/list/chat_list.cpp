/*
 * Shows chat messages as rows in a scroll area and decides when the view follows the end.
 * rebuildRows makes all rows again, appendRows only those from an index on; when rows were added,
 * rowsBuilt runs the action waiting in _pending on a later turn of the event loop. _distance is
 * kept up to date by the scroll bar's two signals and tells whether the reader is near the end.
 */
#include "widget/list/chat_list.h"

#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

ChatList::ChatList(QList<QVariant> initial, RowBuilder rowBuilder, QWidget *parent)
    : QScrollArea(parent)
    , _rowBuilder(std::move(rowBuilder))
    , _shown(std::move(initial))
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _content = new QWidget;
    _content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(_content);
    column->setContentsMargins(28, 0, 16, 40);
    column->setSpacing(0);
    _earlierRows = new QVBoxLayout;
    _earlierRows->setSpacing(0);
    _shownRows = new QVBoxLayout;
    _shownRows->setSpacing(0);
    column->addLayout(_earlierRows);
    column->addLayout(_shownRows);
    column->addStretch();
    setWidget(_content);
    viewport()->setAutoFillBackground(false);
    QScrollBar *bar = verticalScrollBar();
    connect(
        bar, &QScrollBar::valueChanged, this, [this, bar](int value) { _distance = bar->maximum() - value; });
    // The rows grew or the list changed its size (laid out late, moved to another parent, new lines
    // wrapped): a reader at the end stays there.
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        // While an animation runs only its target moves; setting the value here would jump ahead
        // of it.
        if (_animation) {
            _animation->setEndValue(maximum);
            return;
        }
        // _distance still holds the value from before the change: a reader 40 pixels from the end
        // counts as near even if 300 pixels were just added below.
        if (_distance <= followDistance)
            bar->setValue(maximum);
        // If the value did not move, valueChanged stays silent, so the distance is worked out here
        // too.
        _distance = maximum - bar->value();
    });
    // The chat opens at its newest message: once the first rows are built.
    _pending = [this] { verticalScrollBar()->setValue(verticalScrollBar()->maximum()); };
    // Comes last, since it fills the two row layouts and hands over the pending action.
    rebuildRows();
}

int ChatList::rowCount() const
{
    return _earlierRows->count() + _shownRows->count();
}

QWidget *ChatList::rowAt(int index) const
{
    if (index < _earlierRows->count())
        return _earlierRows->itemAt(_earlierRows->count() - 1 - index)->widget();
    index -= _earlierRows->count();
    return index < _shownRows->count() ? _shownRows->itemAt(index)->widget() : nullptr;
}

void ChatList::rebuildRows()
{
    for (QVBoxLayout *rows : {_earlierRows, _shownRows}) {
        while (QLayoutItem *item = rows->takeAt(0)) {
            // Taking an item out of a layout leaves its widget alive in _content, so both are
            // deleted.
            delete item->widget();
            delete item;
        }
    }
    // Earlier messages grow upwards from the centre: the first of them sits lowest.
    for (int i = 0; i < _earlier.size(); ++i)
        _earlierRows->insertWidget(0, _rowBuilder(_earlier.at(i), i == 0));
    appendRows(0);
}

void ChatList::appendRows(int from)
{
    for (int i = from; i < _shown.size(); ++i)
        _shownRows->addWidget(_rowBuilder(_shown.at(i), i == 0 && _earlier.isEmpty()));
    // Without new rows the action keeps waiting: a chat that starts empty goes to its end when its
    // first messages come.
    if (from < _shown.size())
        rowsBuilt();
}

void ChatList::rowsBuilt()
{
    if (!_pending)
        return;
    // Taken out of the member first, so it runs once and a new action can be set in the meantime.
    auto action = std::move(_pending);
    _pending = nullptr;
    // After the frame: once the new rows are laid out and the end is known.
    QTimer::singleShot(0, this, [this, action] {
        // Lays the rows out now, so the action reads a scroll bar maximum that includes them.
        _content->layout()->activate();
        _content->adjustSize();
        action();
    });
}

void ChatList::addNewDataList(const QList<QVariant> &messages)
{
    // Taken before the append: with 5 messages shown and 2 added, rows are built for indexes 5 and
    // 6.
    const int from = int(_shown.size());
    _shown.append(messages);
    appendRows(from);
}

void ChatList::removeData(const QVariant &message)
{
    const qsizetype shown = _shown.lastIndexOf(message);
    if (shown >= 0) {
        _shown.removeAt(shown);
    } else {
        const qsizetype earlier = _earlier.lastIndexOf(message);
        if (earlier < 0)
            return;
        _earlier.removeAt(earlier);
    }
    // Rows learn only when built whether they are first, so a full rebuild keeps that right after
    // the first message goes.
    rebuildRows();
}

void ChatList::scrollToLatest(bool animate)
{
    if (animate) {
        animateToEnd();
        return;
    }
    _pending = [this] { animateToEnd(); };
    // Schedules the action even if no rows follow; rows added in the same turn are still laid out
    // before it runs.
    rowsBuilt();
}

void ChatList::tryScrollToLatest()
{
    if (_distance <= followDistance)
        scrollToLatest(false);
}

void ChatList::animateToEnd()
{
    QScrollBar *bar = verticalScrollBar();
    // A stopped animation deletes itself, and two must not drive the bar at once.
    if (_animation)
        _animation->stop();
    auto *animation = new QVariantAnimation(this);
    animation->setDuration(scrollMs);
    animation->setEasingCurve(QEasingCurve::Linear);
    animation->setStartValue(bar->value());
    animation->setEndValue(bar->maximum());
    connect(animation, &QVariantAnimation::valueChanged, bar,
        [bar](const QVariant &v) { bar->setValue(v.toInt()); });
    // The pointer turns null once the animation is deleted, and the range handler then follows the
    // end by itself again.
    _animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
