#pragma once

#include "editor_clock.h"
#include "write_words_unit.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

// The writing clock of the editor: net words written, working seconds, idle spells and the writing
// speed, with the writing units of the day handed to the statistics.
class WriteClock : public QObject
{
    Q_OBJECT

public:
    using SinkFactory = std::function<std::shared_ptr<WriteWordsSink>(const QDateTime &day)>;
    using Listener = std::function<void(bool counted)>;

    WriteClock(SinkFactory sinkFactory, bool speedPerHour = false, const EditorClock *clock = nullptr,
        QObject *parent = nullptr);

    void setListener(Listener listener) { _listener = std::move(listener); }
    // Starts the pending units with an enter unit; the editor calls it when it starts.
    void start();
    // A counted change of the word count.
    void onWords(int delta);
    // One step of the 1 s timer.
    void onTimerTick();
    void commit(int mode = 0);
    void resetWriteSpeed(bool speedPerHour);
    std::optional<QCoro::Task<void>> flushWriteWords();
    // The page became visible or hidden at the given moment.
    void onPageVisible(bool visible, bool appIsFront, const QDateTime &at);
    // The editor ends: stops the timer and finishes the day.
    void stop();
    void finish() { commit(2); }

    int writeWord() const { return _writeWord; }
    // The words typed here on the current day that today's record does not hold yet: the record
    // takes them only when the day's run is committed (finished, forced or flushed), not as they are
    // handed over.
    int unrecordedWords() const { return _dayWords - _recordedWords; }
    int writeWork() const { return _writeWork; }
    int writeFree() const { return _writeFree; }
    int writeLazy() const { return _writeLazy; }
    int writeSpeed() const { return _writeSpeed; }
    QString writeSpeedUnit() const
    {
        return _unitSeconds == 60 ? QStringLiteral(" 字/分") : QStringLiteral(" 字/时");
    }
    bool running() const { return _running; }
    const QList<WriteWordsUnit> &pendingUnits() const { return _collectUnits; }

    static qint64 absoluteTime(const QDateTime &local);

private:
    QCoro::Task<void> flushed(std::shared_ptr<WriteWordsSink> collector, int handed, quint64 run);
    void step(int tick);
    void updateSpeed(int tick);
    void notify(bool counted);

    SinkFactory _sinkFactory;
    const EditorClock *_clock;
    QTimer _timer;
    Listener _listener;
    bool _running = false;
    int _tick = 0;
    int _writeWord = 0;
    int _writeWork = 0;
    int _writeFree = -1;
    int _writeLazy = 0;
    int _writeSpeed = 0;
    int _unitSeconds = 60;
    int _workBudget = 0;
    int _lastInputTick = 0;
    int _baseTick = 0;
    QDateTime _dayStamp;
    std::shared_ptr<WriteWordsSink> _collector;
    QList<WriteWordsUnit> _collectUnits;
    // The current day's run: its net words, those handed to its collector, and those its record holds.
    int _dayWords = 0;
    int _handedWords = 0;
    int _recordedWords = 0;
    // Counts the runs, so that a flush that ends after the day changed leaves the new run's words alone.
    quint64 _run = 0;
};
