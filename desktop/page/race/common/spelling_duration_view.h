#pragma once

#include <QLabel>

#include <memory>

class AppClock;
class Scheduler;
class SpellingDuration;
struct TextStyle;

// The running time of a race as a label: "已用时：<minutes>分钟" since `startTime` (seconds since
// the epoch), never negative, redrawn once a minute while the label lives.
class SpellingDurationView : public QLabel
{
    Q_OBJECT

public:
    SpellingDurationView(qint64 startTime, const TextStyle &style, QWidget *parent = nullptr,
        const AppClock *clock = nullptr, Scheduler *scheduler = nullptr);
    ~SpellingDurationView() override;

    // A new race began: counts from its start.
    void setStartTime(qint64 startTime);
    qint64 startTime() const { return _startTime; }

private:
    void redraw();

    qint64 _startTime;
    const AppClock *_clock;
    Scheduler *_scheduler;
    std::unique_ptr<SpellingDuration> _duration;
};
