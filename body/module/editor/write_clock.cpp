/*
 * A word change enters through onWords, which grants a budget of working seconds and queues a
 * unit. The timer then spends the budget one second at a time in step, while updateSpeed divides
 * the net words by the seconds spent. commit moves queued units to the day's sink, which onWords
 * obtains when the clock starts running and again when the date changes. The listener must be set
 * before the first change, because notify throws without one.
 */
#include "write_clock.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace {

// Grants about half a second per word: 5 words give 3 seconds, 200 words stop at 60, and a
// deletion still gives 1.
int budgetFor(int delta)
{
    return delta <= 0 ? 1 : std::min((delta + 1) / 2, 60);
}

int wordsIn(const QList<WriteWordsUnit> &units)
{
    int words = 0;
    for (const WriteWordsUnit &unit : units) {
        if (unit.kind == WriteWordsUnit::Input)
            words += unit.alter;
    }
    return words;
}

} // namespace

WriteClock::WriteClock(SinkFactory sinkFactory, bool speedPerHour, const EditorClock *clock, QObject *parent)
    : QObject(parent)
    , _sinkFactory(std::move(sinkFactory))
    , _clock(clock ? clock : EditorClock::system())
    , _unitSeconds(speedPerHour ? 3600 : 60)
    , _dayStamp(_clock->localNow())
{
    _timer.setInterval(1000);
    connect(&_timer, &QTimer::timeout, this, &WriteClock::onTimerTick);
}

qint64 WriteClock::absoluteTime(const QDateTime &local)
{
    // The wall-clock reading taken as if it were UTC.
    const QDateTime asUtc(local.date(), local.time(), QTimeZone::utc());
    return asUtc.toMSecsSinceEpoch() / 1000;
}

void WriteClock::start()
{
    _collectUnits = {WriteWordsUnit {WriteWordsUnit::Enter, absoluteTime(_dayStamp)}};
}

void WriteClock::notify(bool counted)
{
    if (!_listener)
        throw std::logic_error("_writeWordsListener is not initialised");
    _listener(counted);
}

void WriteClock::onWords(int d)
{
    _writeWord += d;
    _dayWords += d;
    // The next step raises this to -60, and 60 more without a change reach 0, where step records
    // one idle spell.
    _writeFree = -61;
    const QDateTime now = _clock->localNow();
    if (!_running) {
        _collector = _sinkFactory ? _sinkFactory(now) : nullptr;
        _collectUnits.append({WriteWordsUnit::Input, absoluteTime(now), d});
        _workBudget = budgetFor(d);
        _running = true;
        _tick = 0;
        _timer.start();
        step(0);
        return;
    }
    const int t = _tick;
    // A gap of up to 60 seconds counts in full as work; after a longer one only the size of the
    // change counts, so 5 words after 90 seconds add 3.
    int credit = t - _lastInputTick;
    if (credit > 60)
        credit = budgetFor(d);
    _workBudget += credit;
    _lastInputTick = t;
    if (_dayStamp.date() == now.date()) {
        _collectUnits.append({WriteWordsUnit::Input, t - _baseTick, d});
    } else {
        _dayStamp = now;
        // Must run before the counters are cleared: it adds the old day's pending words to them
        // and hands the units to the old collector.
        commit(2);
        // The words of the day before went into its record; the new day's run starts with this change.
        _dayWords = d;
        _handedWords = 0;
        _recordedWords = 0;
        ++_run;
        _collector = _sinkFactory ? _sinkFactory(now) : nullptr;
        const qint64 abs = absoluteTime(now);
        _collectUnits
            = {WriteWordsUnit {WriteWordsUnit::Enter, abs}, WriteWordsUnit {WriteWordsUnit::Input, abs, d}};
        _baseTick = t;
    }
    notify(true);
}

void WriteClock::onTimerTick()
{
    step(++_tick);
}

void WriteClock::step(int t)
{
    _writeFree += 1;
    if (_writeFree == 0) {
        _writeLazy += 1;
        _collectUnits.append({WriteWordsUnit::Lazy, t - _baseTick});
        commit(0);
    }
    if (_writeWork < _workBudget) {
        _writeWork += 1;
        updateSpeed(t);
    } else {
        notify(t == 0);
    }
}

void WriteClock::updateSpeed(int t)
{
    if (_writeWord < 0) {
        _writeSpeed = 0;
    } else if (t <= 0) {
        const double r = QRandomGenerator::global()->generateDouble();
        // With no time elapsed the speed is an estimate within a quarter either way: 10 words at
        // 60 seconds per unit give 450 to 750.
        _writeSpeed = int(std::trunc(_writeWord * (1 + (r - 0.5) / 2) * _unitSeconds));
    } else {
        _writeSpeed = int(std::trunc(double(_writeWord) / _writeWork * _unitSeconds));
    }
    notify(t == 0);
}

void WriteClock::commit(int mode)
{
    // Units stay pending until a collector exists, as the enter unit does before the first change.
    if (!_collector)
        return;
    if (mode == 2) {
        _handedWords += wordsIn(_collectUnits);
        _recordedWords = _handedWords;
        _collector->finish(_collectUnits);
        return;
    }
    if (_collectUnits.isEmpty())
        return;
    QList<WriteWordsUnit> units;
    units.swap(_collectUnits);
    _handedWords += wordsIn(units);
    if (mode == 1)
        _recordedWords = _handedWords;
    _collector->input(units, mode == 1);
}

void WriteClock::resetWriteSpeed(bool speedPerHour)
{
    _unitSeconds = speedPerHour ? 3600 : 60;
    if (_running && _writeWork > 0)
        updateSpeed(_tick);
}

std::optional<QCoro::Task<void>> WriteClock::flushWriteWords()
{
    if (!_collector)
        return std::nullopt;
    // The total and the run are taken now, so words handed over while the flush waits do not count
    // as recorded by it.
    return flushed(_collector, _handedWords, _run);
}

QCoro::Task<void> WriteClock::flushed(std::shared_ptr<WriteWordsSink> collector, int handed, quint64 run)
{
    // The clock can be destroyed while the flush is awaited; the collector is held by the
    // coroutine's own parameter.
    const QPointer<WriteClock> self(this);
    auto flushing = collector->flush();
    co_await std::move(flushing);
    // What was handed over before the flush is in the record now.
    if (self && self->_run == run)
        self->_recordedWords = std::max(self->_recordedWords, handed);
}

void WriteClock::onPageVisible(bool visible, bool appIsFront, const QDateTime &at)
{
    const qint64 abs = absoluteTime(at);
    if (visible)
        _collectUnits.append({WriteWordsUnit::Resume, abs});
    else
        _collectUnits.append({WriteWordsUnit::Pause, abs, 0, appIsFront});
    commit(0);
}

void WriteClock::stop()
{
    _timer.stop();
    _running = false;
}
