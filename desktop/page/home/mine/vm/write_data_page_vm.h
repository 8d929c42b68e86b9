#pragma once

#include "desktop/page/home/mine/vm/chart_data.h"
#include "desktop/page/home/mine/vm/write_calendar_cell.h"
#include "entity/record/write_stat_day.h"
#include "entity/record/write_stat_overview.h"
#include "page/base_view_model.h"

#include <QCoroTask>
#include <QDate>
#include <QList>

#include <memory>

class AppClock;
class DocStatusMonitor;
class PageVisibleNotifier;
class Scheduler;
class SimpleCloudSyncEvent;
class SyncManager;
class WriteDataSource;

// The writing-statistics tab: today's figures, the all-time figures, the words and writing-time
// charts of this week or month, the hours of the day the author writes in, and one calendar month.
// Everything is read from the statistics store; it reloads at the end of every sync run and (while
// the tab shows, at most once a second) when write records change. Loads are numbered as they
// start: one that finishes after a later-started load has put its figures in place is dropped, so a
// slow old load never overwrites a newer one.
class WriteDataPageVm : public BaseViewModel
{
    Q_OBJECT

public:
    // A duration as the figures show it: the hours part ("0" when under an hour) and the minutes
    // part; 1 to 59 seconds count as one minute.
    struct Duration
    {
        QString hours = QStringLiteral("0");
        QString minutes = QStringLiteral("0");

        static Duration of(qint64 seconds);
        bool operator==(const Duration &) const = default;
    };

    struct TodayTexts
    {
        QString summary;
        QString words = QStringLiteral("0");
        Duration time;
        QString lazy = QStringLiteral("0");
        Duration lazyTime;
        QString devices = QStringLiteral("0");
    };

    struct OverviewTexts
    {
        QString maxWord = QStringLiteral("0");
        Duration maxTime;
        QString totalWord = QStringLiteral("0");
        Duration totalTime;
        QString beginTime = QStringLiteral("00:00");
        QString finishTime = QStringLiteral("00:00");
        QString dayCount = QStringLiteral("0");
        QString bookCount = QStringLiteral("0");
        QString totalLazy = QStringLiteral("0");
        Duration totalLazyTime;
        QString companion;
    };

    struct CalendarTexts
    {
        QString writeDays = QStringLiteral("0");
        QString idleDays = QStringLiteral("0");
        QString total = QStringLiteral("累计0字");
    };

    static inline const QString noWriteToday = QStringLiteral("今日尚未码字，不要偷懒哦~");

    // The program's statistics, clock, sync manager and timers unless given.
    explicit WriteDataPageVm(WriteDataSource *source = nullptr, const AppClock *clock = nullptr,
        SyncManager *sync = nullptr, Scheduler *scheduler = nullptr, QObject *parent = nullptr);
    ~WriteDataPageVm() override;

    void initState() override;
    void dispose() override;
    // Starts a reload without waiting for it.
    void refresh() override;
    // Reloads everything and rebuilds the screen; a failing load leaves the figures of the last one.
    QCoro::Task<> reload();

    // 0 this week, 1 this month.
    void switchWriteData(int range);
    void switchTimeData(int range);
    // Shows the month of `date` in the calendar and loads its days.
    QCoro::Task<> loadMonthDateWords(QDate date);
    // The month before or after the one the calendar shows.
    QCoro::Task<> showPreviousMonth();
    QCoro::Task<> showNextMonth();
    // The words of that day in the calendar's month, 0 when it has no entry.
    qint64 checkTodayIsWrite(const QDate &day) const;
    // 1 … 7 → "一" … "日".
    static QString toChinese(int weekday);
    void updateTotalWordContent();
    void updateTotalTimeContent();
    // Fills `target` with the bars of days first … first + n; the time flag picks the time chart.
    void updateCharts(int lastIndex, const QDateTime &first, QList<ChartData> &target, int range, bool time);

    // The cells of the calendar's grid: whole weeks from Monday that cover the shown month.
    QList<WriteCalendarCell> calendarCells() const;

    PageVisibleNotifier &pageVisible() const { return *_pageVisible; }

    const QList<WriteStatDay> &weekRecords() const { return _weekRecords; }
    const QList<WriteStatDay> &monthRecords() const { return _monthRecords; }
    const QList<WriteStatDay> &calendarRecords() const { return _calendarRecords; }
    bool writeWeekSelected() const { return _writeWeekSelected; }
    bool timeWeekSelected() const { return _timeWeekSelected; }
    const QList<ChartData> &writeChartData() const { return _writeChartData; }
    const QList<ChartData> &timeChartData() const { return _timeChartData; }
    int writeAxisTop() const { return _writeAxisTop; }
    int timeAxisTop() const { return _timeAxisTop; }
    const QString &writeLabelFormat() const { return _writeLabelFormat; }
    const QString &timeLabelFormat() const { return _timeLabelFormat; }
    int writeLabelInterval() const { return _writeLabelInterval; }
    int timeLabelInterval() const { return _timeLabelInterval; }
    int writeRedraw() const { return _writeRedraw; }
    int timeRedraw() const { return _timeRedraw; }
    int periodRedraw() const { return _periodRedraw; }
    const QList<TimePeriodChartData> &periodChartData() const { return _periodChartData; }
    int periodAxisTop() const { return _periodAxisTop; }
    const QString &preferenceText() const { return _preferenceText; }
    const QString &writeTotalText() const { return _writeTotalText; }
    const QString &timeTotalText() const { return _timeTotalText; }
    // The first of the month the calendar shows.
    QDate calendarMonth() const { return _calendarMonth; }
    // Today's day of the month at start, 0 once the author moved to another month.
    int calendarDay() const { return _calendarDay; }
    const TodayTexts &today() const { return _today; }
    const OverviewTexts &overview() const { return _overview; }
    const CalendarTexts &calendar() const { return _calendar; }

signals:
    // A load ended and its figures are in place (also when it failed and changed nothing).
    void reloaded();

private:
    QDateTime now() const;
    void chartWriteData(int range, const QDateTime &now);
    void chartTimeData(int range, const QDateTime &now);
    void applyCalendar(const QDate &month, const QList<WriteStatDay> &records, const QDate &today);
    // Applies a calendar load unless the month changed or a later-started load was applied.
    bool applyCalendarLoad(quint64 ticket, const QDate &month, const QList<WriteStatDay> &records);
    void applyOverview(const WriteStatOverview &overview, qsizetype devices, const QDateTime &now);

    // The program's statistics, when no source was given.
    std::unique_ptr<WriteDataSource> _ownSource;
    WriteDataSource *_source;
    const AppClock *_clock;
    SyncManager *_sync;
    Scheduler *_scheduler;
    std::unique_ptr<PageVisibleNotifier> _pageVisible;
    std::shared_ptr<SimpleCloudSyncEvent> _documentListener;
    std::unique_ptr<DocStatusMonitor> _monitor;
    bool _listening = false;
    quint64 _tickets = 0;
    quint64 _recordsApplied = 0;
    quint64 _overviewApplied = 0;
    quint64 _calendarTickets = 0;
    quint64 _calendarApplied = 0;

    QList<WriteStatDay> _weekRecords;
    QList<WriteStatDay> _monthRecords;
    QList<WriteStatDay> _calendarRecords;
    bool _writeWeekSelected = true;
    bool _timeWeekSelected = true;
    QList<ChartData> _writeChartData;
    QList<ChartData> _timeChartData;
    int _writeAxisTop = 1000;
    int _timeAxisTop = 2;
    QString _writeLabelFormat = QStringLiteral("{value}");
    QString _timeLabelFormat = QStringLiteral("{value}m");
    int _writeLabelInterval = 1;
    int _timeLabelInterval = 1;
    int _writeRedraw = 10000;
    int _timeRedraw = 10000;
    int _periodRedraw = 10000;
    QList<TimePeriodChartData> _periodChartData;
    int _periodAxisTop = 12;
    QString _preferenceText;
    QString _writeTotalText;
    QString _timeTotalText;
    QDate _calendarMonth;
    int _calendarDay = 0;
    TodayTexts _today;
    OverviewTexts _overview;
    CalendarTexts _calendar;
};
