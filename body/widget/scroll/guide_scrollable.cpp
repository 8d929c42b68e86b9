/*
 * Plays a scrolling hint by animating the scroll bar's value forth and back in one sequential
 * group.
 */
#include "widget/scroll/guide_scrollable.h"

#include <QAbstractScrollArea>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QSequentialAnimationGroup>

#include <algorithm>

namespace {

constexpr int kStepMs = 700;
constexpr int kMaxOffset = 200;

} // namespace

QAbstractAnimation *guideScrollable(QAbstractScrollArea *area)
{
    QScrollBar *bar = area->verticalScrollBar();
    auto *group = new QSequentialAnimationGroup(bar);
    auto *forth = new QPropertyAnimation(bar, "value", group);
    forth->setDuration(kStepMs);
    // The maximum is read now, so the content must already be laid out: 120 moves to 120, 900 to
    // 200.
    forth->setEndValue(std::min(kMaxOffset, bar->maximum()));
    group->addAnimation(forth);
    // Starts from wherever the bar is when the first step has run.
    auto *back = new QPropertyAnimation(bar, "value", group);
    back->setDuration(kStepMs);
    back->setEndValue(0);
    group->addAnimation(back);
    // The group deletes both steps with itself, so callers must not keep the returned pointer
    // beyond its end.
    group->start(QAbstractAnimation::DeleteWhenStopped);
    return group;
}
