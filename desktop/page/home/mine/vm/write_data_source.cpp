/*
 * Forwards each statistics request to the WriteDataManager given at construction and returns the
 * awaited result unchanged; the manager is held by reference and must outlive this object.
 */
#include "desktop/page/home/mine/vm/write_data_source.h"

#include "module/write/write_data_manager.h"

QCoro::Task<QList<WriteStatDay>> WriteDataManagerSource::getWeekRecords()
{
    auto reading = _manager.getWeekRecords();
    // An exception from the manager's task is rethrown here and passes on to whoever awaits this
    // one.
    QList<WriteStatDay> days = co_await std::move(reading);
    co_return days;
}

QCoro::Task<QList<WriteStatDay>> WriteDataManagerSource::getMonthRecords(QDate date)
{
    auto reading = _manager.getMonthRecords(date);
    QList<WriteStatDay> days = co_await std::move(reading);
    co_return days;
}

QCoro::Task<WriteStatOverview> WriteDataManagerSource::getOverview()
{
    auto reading = _manager.getOverview();
    WriteStatOverview overview = co_await std::move(reading);
    co_return overview;
}

QCoro::Task<WriteStatToday> WriteDataManagerSource::getTodayRecord()
{
    auto reading = _manager.getTodayRecord();
    WriteStatToday today = co_await std::move(reading);
    co_return today;
}
