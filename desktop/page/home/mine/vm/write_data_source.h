#pragma once

#include "entity/record/write_stat_day.h"
#include "entity/record/write_stat_overview.h"
#include "entity/record/write_stat_today.h"

#include <QCoroTask>
#include <QDate>
#include <QList>

class WriteDataManager;

// Where the statistics tab reads its figures: the writing statistics of the current account.
class WriteDataSource
{
public:
    virtual ~WriteDataSource() = default;

    virtual QCoro::Task<QList<WriteStatDay>> getWeekRecords() = 0;
    virtual QCoro::Task<QList<WriteStatDay>> getMonthRecords(QDate date) = 0;
    virtual QCoro::Task<WriteStatOverview> getOverview() = 0;
    virtual QCoro::Task<WriteStatToday> getTodayRecord() = 0;
};

// The statistics store as the tab's source.
class WriteDataManagerSource : public WriteDataSource
{
public:
    explicit WriteDataManagerSource(WriteDataManager &manager)
        : _manager(manager)
    { }

    QCoro::Task<QList<WriteStatDay>> getWeekRecords() override;
    QCoro::Task<QList<WriteStatDay>> getMonthRecords(QDate date) override;
    QCoro::Task<WriteStatOverview> getOverview() override;
    QCoro::Task<WriteStatToday> getTodayRecord() override;

private:
    WriteDataManager &_manager;
};
