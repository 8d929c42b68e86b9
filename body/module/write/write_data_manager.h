#pragma once

#include "entity/record/write_stat_day.h"
#include "entity/record/write_stat_overview.h"
#include "entity/record/write_stat_today.h"
#include "module/write/write_words_analyzer.h"

#include <QCoroTask>
#include <QDate>
#include <QObject>

#include <exception>
#include <memory>
#include <optional>

class Box;
class WriteWordsEnv;

// The writing statistics of the current account. Past days are filed once into the account's
// statistics box ("calendar_<uid>": each day's key → that day of all devices merged, "overview" →
// the totals of the stored days); today is always counted afresh from today's typing-record files of
// every device. Week, month and overview requests first wait for a filing run (one at a time; a run
// that ended is shared by the requests of the next second). UI thread only.
class WriteDataManager : public QObject
{
    Q_OBJECT

public:
    explicit WriteDataManager(WriteWordsEnv &env, QObject *parent = nullptr);
    ~WriteDataManager() override;

    // Today of all devices; a day without readable records reads as no writing.
    QCoro::Task<WriteStatToday> getTodayRecord();
    // Monday up to yesterday from the box (days without an entry left out), then today when it
    // has records.
    QCoro::Task<QList<WriteStatDay>> getWeekRecords();
    // The month of `date`, up to today in the current month.
    QCoro::Task<QList<WriteStatDay>> getMonthRecords(QDate date);
    // The stored overview with today added and the number of books.
    QCoro::Task<WriteStatOverview> getOverview();
    // Empties the current account's box.
    QCoro::Task<void> clear();

    static qint64 dayKey(const QDate &date);

signals:
    void filingEnded();

private:
    struct Filing
    {
        quint64 id = 0;
        bool running = true;
        std::exception_ptr error;
    };
    struct Today
    {
        bool hasRecords = false;
        // Some file of today could be read.
        bool readable = false;
        // Every readable file merged; no writing when none could be read.
        std::optional<WriteStatToday> merged;
    };

    std::shared_ptr<Box> box();
    QCoro::Task<void> waitFiling();
    QCoro::Task<void> filingData(quint64 id);
    void fileDays(const QList<WriteWordsAnalyzer::Result> &analysed, qint64 todayKey);
    QCoro::Task<Today> readToday(QString where);
    QList<WriteStatDay> storedDays(const QDate &from, const QDate &to, const QString &where);
    QDate today() const;

    WriteWordsEnv &_env;
    std::shared_ptr<Box> _box;
    std::optional<Filing> _filing;
    quint64 _filings = 0;
};

// Deletes the statistics box of the offline guest (its data moved into an account).
void cleanSingleModeWriteWords();
