#pragma once

#include "module/editor/write_words_unit.h"

#include <QDateTime>
#include <QObject>

#include <deque>
#include <memory>

class WriteWordsEnv;

// Appends one editing run's typing units to the day's typing-record file of this device: the words
// file of the day's write record, through the sync manager's editable copy of it. The first batch
// of a day on this device creates the file (header only) and its write record. Batches are written
// one after another in the order they were handed over, each appended and synced before the write
// record hears of it; a failing batch is logged and lost, the next one tries again. `finish`
// closes the collector; later batches are dropped. Made through create(): a batch keeps its
// collector alive until it is written, so the editor may let go of it at once.
class WriteWordsCollector
    : public QObject
    , public WriteWordsSink
    , public std::enable_shared_from_this<WriteWordsCollector>
{
    Q_OBJECT

public:
    static std::shared_ptr<WriteWordsCollector> create(const QDateTime &local, WriteWordsEnv &env);

    qint64 day() const { return _day; }
    bool isClosed() const { return _closed; }
    // The file units are appended to; empty until the first batch found it.
    const QString &recordFile() const { return _recordFile; }

    // Appends the units; with `force` the write record is committed at once, otherwise the change
    // waits for finish, flush or the next start.
    void input(QList<WriteWordsUnit> units, bool force) override;
    // Appends the units and a leave unit at the current time, commits and closes.
    void finish(QList<WriteWordsUnit> units) override;
    // After the batches handed over so far: commits a waiting change of the write record.
    QCoro::Task<void> flush() override;
    // Completes when every batch handed over so far is written (or dropped).
    QCoro::Task<void> whenIdle();

signals:
    void idle();

private:
    struct Batch
    {
        QList<WriteWordsUnit> units;
        bool finish = false;
        bool force = false;
    };

    WriteWordsCollector(const QDateTime &local, WriteWordsEnv &env);

    void enqueue(Batch batch);
    static QCoro::Task<void> drain(std::shared_ptr<WriteWordsCollector> self);
    QCoro::Task<void> write(Batch batch);
    QCoro::Task<void> openRecordFile();
    QByteArray encode(const Batch &batch);
    void onInput(int alter, qint64 credit);

    WriteWordsEnv &_env;
    const qint64 _day;
    QString _recordFile;
    qint64 _recordPoId = 0;
    // The account the record was opened under.
    qint64 _recordUid = 0;
    bool _closed = false;
    bool _draining = false;
    qint64 _lastRelative = 0;
    std::deque<Batch> _queue;
};
