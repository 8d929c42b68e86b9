/*
 * A label that mirrors the text of a SpellingDuration it owns: setStartTime() replaces the model,
 * and the model's changed signal leads to redraw().
 */
#include "desktop/page/race/common/spelling_duration_view.h"

#include "module/spelling/spelling_views.h"
#include "tool/theme/text_style.h"

SpellingDurationView::SpellingDurationView(
    qint64 startTime, const TextStyle &style, QWidget *parent, const AppClock *clock, Scheduler *scheduler)
    : QLabel(parent)
    , _startTime(startTime)
    , _clock(clock)
    , _scheduler(scheduler)
{
    setObjectName(QStringLiteral("SpellingDuration"));
    setFont(style.font());
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, style.color);
    setPalette(palette);
    setStartTime(startTime);
}

// Defined here, where SpellingDuration is a complete type, as the unique_ptr needs to delete it.
SpellingDurationView::~SpellingDurationView() = default;

void SpellingDurationView::setStartTime(qint64 startTime)
{
    // The constructor has already stored the same start time, so without the test of _duration its
    // first call would return with no model made.
    if (_duration && startTime == _startTime)
        return;
    _startTime = startTime;
    // A fresh model restarts the minute timer from now.
    _duration = std::make_unique<SpellingDuration>(startTime, _clock, _scheduler);
    // The old model took its connection with it, so each new one is connected again.
    connect(_duration.get(), &SpellingDuration::changed, this, &SpellingDurationView::redraw);
    redraw();
}

void SpellingDurationView::redraw()
{
    setText(_duration->text());
}
