/*
 * Turns stored writing statistics into the texts, bar lists and calendar cells that the statistics
 * page reads back through getters. A reload first awaits the day records of the week, the month
 * and the calendar's month and applies them, then awaits the all-time figures and today's record.
 * Counters of started and applied loads decide whether a late result may still be stored.
 * Switching a chart's range rebuilds it from the records already held and loads nothing. initState
 * starts the listening and the first load, and dispose undoes the listening; a coroutine checks
 * its QPointer after a wait before it touches the object again.
 */
#include "desktop/page/home/mine/vm/write_data_page_vm.h"

#include "desktop/page/home/mine/vm/write_data_source.h"
#include "entity/dto/user_info_dto.h"
#include "module/account/master.h"
#include "module/sync/manager/doc_status_monitor.h"
#include "module/sync/manager/sync_manager.h"
#include "module/write/app_write_words_env.h"
#include "module/write/sync/doc_write_record.h"
#include "module/write/sync/simple_cloud_sync_event.h"
#include "module/write/write_range_stat.h"
#include "tool/event/page_visible_notifier.h"
#include "tool/event/scheduler.h"
#include "tool/log/common_log.h"
#include "tool/tasks/detach_logged.h"
#include "tool/time/app_clock.h"
#include "tool/time/time_machine_util.h"
#include "tool/time/times.h"

#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

QString listText(const QList<WriteStatDay> &days)
{
    QStringList parts;
    for (const WriteStatDay &day : days)
        parts << day.toString();
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// The entry of that calendar day; the store keys each day by its local date.
const WriteStatDay *entryOf(const QList<WriteStatDay> &days, const QDate &date)
{
    // The first match wins. The result points into the list, so it must not be used after the list
    // has changed or gone.
    for (const WriteStatDay &day : days) {
        if (day.day.date() == date)
            return &day;
    }
    return nullptr;
}

// Seconds of writing as the totals show them: 0 stays 0, a part of a minute counts as one.
qint64 atLeastAMinute(qint64 seconds)
{
    // 59 becomes 60, while 60, 61 and negative values pass unchanged.
    return seconds > 0 && seconds < 60 ? 60 : seconds;
}

// A stored time of day ("HH:mm"); the store keeps the local wall-clock time.
QString clockText(const std::optional<QDateTime> &time, const QString &absent)
{
    return time ? time->toString(QStringLiteral("HH:mm")) : absent;
}

} // namespace

// Splits the text made by Times::timeSecondToHmCh instead of dividing the seconds here, so the
// rounding is the helper's. From "2小时5分钟" come hours "2" and minutes "5"; "5分钟" has no hour mark,
// so hours keeps its default "0".
WriteDataPageVm::Duration WriteDataPageVm::Duration::of(qint64 seconds)
{
    const QString text = Times::timeSecondToHmCh(seconds * 1000);
    const QString hourMark = QStringLiteral("小时");
    const QString minuteMark = QStringLiteral("分钟");
    Duration duration;
    QString rest = text;
    if (text.contains(hourMark)) {
        duration.hours = text.section(hourMark, 0, 0);
        rest = text.section(hourMark, 1);
    }
    duration.minutes = rest.section(minuteMark, 0, 0);
    return duration;
}

// A null argument selects the program-wide object. A source passed in is not owned and has to
// outlive this object; only the fallback is held in _ownSource, which is declared before _source
// because _source is initialised from it.
WriteDataPageVm::WriteDataPageVm(
    WriteDataSource *source, const AppClock *clock, SyncManager *sync, Scheduler *scheduler, QObject *parent)
    : BaseViewModel(false, parent)
    , _ownSource(source ? nullptr : std::make_unique<WriteDataManagerSource>(writeDataManager()))
    , _source(source ? source : _ownSource.get())
    , _clock(clock ? clock : AppClock::system())
    , _sync(sync ? sync : &syncManager())
    , _scheduler(scheduler ? scheduler : &Scheduler::system())
    , _pageVisible(std::make_unique<PageVisibleNotifier>(true))
    , _documentListener(std::make_shared<SimpleCloudSyncEvent>())
{
    const QDate today = now().date();
    // The month is kept as its first day: loadMonthDateWords compares against that form and
    // calendarCells starts its grid from it.
    _calendarMonth = QDate(today.year(), today.month(), 1);
    _calendarDay = today.day();
}

WriteDataPageVm::~WriteDataPageVm()
{
    // Covers an owner that never called dispose. After an earlier call, the listener and monitor
    // steps find nothing left to do.
    dispose();
}

QDateTime WriteDataPageVm::now() const
{
    return _clock->localNow();
}

QString WriteDataPageVm::toChinese(int weekday)
{
    static const QStringList names {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
        QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("日")};
    // A weekday outside 1 to 7 gives an empty string instead of an index out of range.
    return weekday >= 1 && weekday <= 7 ? names[weekday - 1] : QString();
}

void WriteDataPageVm::initState()
{
    BaseViewModel::initState();
    // The callbacks hold a QPointer instead of this, so one that fires after the object is
    // destroyed does nothing.
    QPointer<WriteDataPageVm> self(this);
    auto refreshLater = [self] {
        if (self)
            self->refresh();
    };
    // The callback is set before the listener is registered, so the first event already finds it.
    _documentListener->callSequenceChange = [refreshLater](std::int64_t) { refreshLater(); };
    _sync->addSyncListener(_documentListener);
    _listening = true;
    refresh();
    // The monitor is handed *_pageVisible, so it has to go before the notifier does; dispose keeps
    // that order.
    _monitor = std::make_unique<DocStatusMonitor>(*_pageVisible, refreshLater,
        QList<DocType> {DocType {DocWriteRecord::documentType, -1, false}}, std::nullopt,
        std::chrono::seconds(1), *_scheduler);
    _monitor->shot();
}

void WriteDataPageVm::dispose()
{
    // The flag limits the removal to a listener that initState really added, and to one time.
    if (_listening) {
        _sync->removeSyncListener(_documentListener);
        _listening = false;
    }
    if (_monitor) {
        _monitor->dispose();
        _monitor.reset();
    }
    if (_pageVisible)
        _pageVisible->dispose();
    BaseViewModel::dispose();
}

void WriteDataPageVm::refresh()
{
    detachLogged(reload(), QStringLiteral("WriteDataPageVm.refresh"));
}

QCoro::Task<> WriteDataPageVm::reload()
{
    QPointer<WriteDataPageVm> self(this);
    // Loads are numbered as they start; a load applies only what no later-started load has applied.
    const quint64 ticket = ++_tickets;
    // The calendar has its own numbering because loadMonthDateWords loads the calendar alone: such
    // a load must outrank an older reload's calendar without making that reload's charts count as
    // old.
    const quint64 calendarTicket = ++_calendarTickets;
    // Taken once before the waits, so both charts and the overview of this load refer to the same
    // day even if midnight passes meanwhile.
    const QDateTime moment = now();
    // _calendarMonth can change during the waits; the copy records which month this load asked
    // for, and applyCalendarLoad compares the two.
    const QDate shownMonth = _calendarMonth;
    WriteDataSource *manager = _source;

    QList<WriteStatDay> week;
    QList<WriteStatDay> month;
    QList<WriteStatDay> calendar;
    QString failure;
    // The three results stay in locals until all have arrived, so a failure in any one of them
    // changes none of the shown figures.
    try {
        auto weekly = manager->getWeekRecords();
        week = co_await std::move(weekly);
        if (!self)
            co_return;
        auto monthly = manager->getMonthRecords(moment.date());
        month = co_await std::move(monthly);
        if (!self)
            co_return;
        auto shown = manager->getMonthRecords(shownMonth);
        calendar = co_await std::move(shown);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!self)
        co_return;
    // The overview is not attempted after a failure here, but reloaded is still emitted so that a
    // listener learns the load has ended.
    if (!failure.isEmpty()) {
        CommonLog::logError(QStringLiteral("WriteDataPageVm.refresh:") + failure);
        emit self->reloaded();
        co_return;
    }
    // With loads 4 and 5 running together: if 5 ends first, _recordsApplied is 5 and load 4 is
    // refused; if 4 ends first, it is applied and then replaced by 5.
    const bool recordsCurrent = ticket > self->_recordsApplied;
    if (recordsCurrent) {
        self->_recordsApplied = ticket;
        self->_weekRecords = week;
        self->_monthRecords = month;
        CommonLog::logDebug(QStringLiteral("monthDataList = ") + listText(month));
        // The charts are built from _weekRecords and _monthRecords, so those must be stored first.
        // The selected range is read now, after the waits, which respects a switch made while
        // loading.
        self->chartWriteData(self->_writeWeekSelected ? 0 : 1, moment);
        self->chartTimeData(self->_timeWeekSelected ? 0 : 1, moment);
    }
    // Called even when the day records were too old, because the calendar is judged by its own
    // ticket and month.
    self->applyCalendarLoad(calendarTicket, shownMonth, calendar);

    WriteStatOverview overview;
    WriteStatToday today;
    try {
        auto reading = manager->getOverview();
        overview = co_await std::move(reading);
        if (!self)
            co_return;
        auto todays = manager->getTodayRecord();
        today = co_await std::move(todays);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!self)
        co_return;
    // A failure at this stage keeps the previous overview, while the day records applied above
    // stay and are still drawn below.
    if (!failure.isEmpty())
        CommonLog::logError(QStringLiteral("WriteDataPageVm.getOverview:") + failure);
    else if (recordsCurrent && ticket > self->_overviewApplied) {
        // Both tests are needed: recordsCurrent was settled before these waits, whereas
        // _overviewApplied shows whether a later-started load has stored its overview since then.
        self->_overviewApplied = ticket;
        self->applyOverview(overview, today.deviceCnt(), moment);
    }
    // The totals are summed from the lists now held, so they agree with the charts even when this
    // load's own records were dropped.
    self->updateTotalWordContent();
    self->updateTotalTimeContent();
    self->setState();
    emit self->reloaded();
}

void WriteDataPageVm::switchWriteData(int range)
{
    chartWriteData(range, now());
    _writeRedraw = range == 1 ? 10000 : 0;
    // Has to be set before updateTotalWordContent, which uses it to choose between the week's and
    // the month's records.
    _writeWeekSelected = range == 0;
    // chartWriteData sets the interval for a month only, so going back to the week must restore a
    // label on every bar.
    if (range == 0)
        _writeLabelInterval = 1;
    updateTotalWordContent();
    setState();
}

// The time chart has its own selection, label interval and total, so switching it leaves the word
// chart as it is.
void WriteDataPageVm::switchTimeData(int range)
{
    chartTimeData(range, now());
    _timeRedraw = range == 1 ? 10000 : 0;
    _timeWeekSelected = range == 0;
    if (range == 0)
        _timeLabelInterval = 1;
    updateTotalTimeContent();
    setState();
}

void WriteDataPageVm::chartWriteData(int range, const QDateTime &moment)
{
    // updateCharts appends, so the old bars have to go first. Range must be 0 or 1; any other
    // value leaves the chart empty.
    _writeChartData.clear();
    if (range == 0) {
        updateCharts(6, TimeMachineUtil::getWeeksFirstDay(moment), _writeChartData, 0, false);
    } else if (range == 1) {
        const QDateTime first = TimeMachineUtil::getMonthFirstDay(moment);
        // This is the index of the last bar, not the number of days. When the end day is the 31st
        // it is 30, and 30 / 7 gives a label on every 4th bar.
        const int last = int(first.daysTo(TimeMachineUtil::getMonthEndDay(moment)));
        _writeLabelInterval = last / 7;
        updateCharts(last, first, _writeChartData, 1, false);
    }
}

void WriteDataPageVm::chartTimeData(int range, const QDateTime &moment)
{
    _timeChartData.clear();
    if (range == 0) {
        // The index 6 is inclusive, so a week has seven bars.
        updateCharts(6, TimeMachineUtil::getWeeksFirstDay(moment), _timeChartData, 0, true);
    } else if (range == 1) {
        const QDateTime first = TimeMachineUtil::getMonthFirstDay(moment);
        const int last = int(first.daysTo(TimeMachineUtil::getMonthEndDay(moment)));
        _timeLabelInterval = last / 7;
        updateCharts(last, first, _timeChartData, 1, true);
    }
}

// Works in two passes: the raw values are collected first, and once the largest is known all bars
// are scaled to one unit. The second pass runs over the whole of target, so bars left from an
// earlier call would be scaled again; callers pass an empty list. A day without an entry still
// gets a bar of 0, which makes lastIndex + 1 bars.
void WriteDataPageVm::updateCharts(
    int lastIndex, const QDateTime &first, QList<ChartData> &target, int range, bool time)
{
    const QList<WriteStatDay> &source = range == 0 ? _weekRecords : _monthRecords;
    double most = 0.0;
    for (int i = 0; i <= lastIndex; ++i) {
        // Calendar days, not 24-hour steps, so that a change of the clocks keeps the days.
        const QDateTime day = first.addDays(i);
        double value = 0.0;
        if (const WriteStatDay *entry = entryOf(source, day.date())) {
            // Negative word counts are drawn as 0, while updateTotalWordContent adds them with
            // their sign.
            value = time ? double(entry->time) : double(std::max<qint64>(entry->word, 0));
            most = std::max(most, value);
        }
        target.append(ChartData {day, value, false, range == 0});
    }
    if (time) {
        int top = 0;
        // The largest bar picks the unit for all. 9000 seconds switches to hours, giving a bar of
        // 2.5 and a top of 3; 1500 seconds stays in minutes, giving 25 and a top of 25.
        if (most >= 3600) {
            for (ChartData &bar : target) {
                bar.y /= 3600;
                bar.isThan = true;
            }
            _timeLabelFormat = QStringLiteral("{value}h");
            top = int(std::ceil(most / 3600));
        } else {
            for (ChartData &bar : target)
                bar.y /= 60;
            _timeLabelFormat = QStringLiteral("{value}分");
            top = int(std::ceil(most / 60));
        }
        // With no writing at all the top would be 0, so it is raised to 2 to keep the axis a real
        // length.
        _timeAxisTop = std::max(top, 2);
        // Leaves before the word chart's label format and axis top are touched.
        return;
    }
    if (most >= 1000) {
        for (ChartData &bar : target) {
            bar.y /= 1000;
            bar.isThan = true;
        }
        _writeLabelFormat = QStringLiteral("{value}k");
        // The maximum is scaled along with the bars so that the top is in the label's unit: 12345
        // words give a bar of 12.345 and a top of 13.
        most /= 1000;
    } else {
        _writeLabelFormat = QStringLiteral("{value}");
    }
    _writeAxisTop = std::max(int(std::ceil(most)), 2);
}

void WriteDataPageVm::updateTotalWordContent()
{
    const QList<WriteStatDay> &days = _writeWeekSelected ? _weekRecords : _monthRecords;
    qint64 words = 0;
    for (const WriteStatDay &day : days)
        words += day.word;
    _writeTotalText = (_writeWeekSelected ? QStringLiteral("本周累计码字") : QStringLiteral("本月累计码字"))
        + QString::number(words) + QStringLiteral("字");
}

void WriteDataPageVm::updateTotalTimeContent()
{
    const QList<WriteStatDay> &days = _timeWeekSelected ? _weekRecords : _monthRecords;
    qint64 seconds = 0;
    for (const WriteStatDay &day : days)
        seconds += day.time;
    // The minute minimum applies to the sum, not to each day: three days of 10 seconds make 30
    // seconds, passed on as 60.
    _timeTotalText = QStringLiteral("本") + (_timeWeekSelected ? QStringLiteral("周") : QStringLiteral("月"))
        + QStringLiteral("累计码字") + Times::secondToHCh(atLeastAMinute(seconds));
}

// Needs _weekRecords to be stored already, since today's words and times come from there; the
// separate today record supplies only the number of devices.
void WriteDataPageVm::applyOverview(
    const WriteStatOverview &overview, qsizetype devices, const QDateTime &moment)
{
    OverviewTexts texts;
    texts.maxWord = QString::number(overview.maxWord);
    texts.maxTime = Duration::of(overview.maxTime);
    texts.totalWord = QString::number(overview.totalWord);
    texts.totalTime = Duration::of(overview.totalTime);
    texts.beginTime = clockText(overview.beginTime, QStringLiteral("0"));
    texts.finishTime = clockText(overview.finishTime, QStringLiteral("0"));
    texts.dayCount = QString::number(overview.dayCount);
    texts.bookCount = QString::number(overview.bookCount);
    texts.totalLazy = QString::number(overview.totalLazy);
    texts.totalLazyTime = Duration::of(overview.totalLazyTime);

    TodayTexts today;
    if (const WriteStatDay *entry = entryOf(_weekRecords, moment.date())) {
        today.words = QString::number(std::max<qint64>(entry->word, 0));
        today.lazy = QString::number(entry->lazy);
        today.time = Duration::of(entry->time);
        today.lazyTime = Duration::of(entry->lazyDuration);
        const QString nowText = moment.toString(QStringLiteral("HH:mm"));
        // A missing enter or leave time is shown as the current time. Writing and idle seconds are
        // added before the minimum applies, so 30 and 20 count as one minute together.
        today.summary = clockText(entry->enterTime, nowText) + QStringLiteral(" - ")
            + clockText(entry->leaveTime, nowText) + QStringLiteral("，使用墨岚创作")
            + Times::secondToHCh(atLeastAMinute(entry->time + entry->lazyDuration));
    } else {
        // The other fields keep the zero defaults of the fresh TodayTexts, so nothing of an
        // earlier day remains.
        today.summary = noWriteToday;
    }
    today.devices = QString::number(devices);

    const qint64 registered = Master::profile().registerTime.value_or(0);
    // The part of an hour is dropped before days are rounded up: 25 hours 40 minutes count as 25
    // hours and give 2 days, 24 hours 40 minutes give 1.
    const qint64 hours = (moment.toMSecsSinceEpoch() - registered) / 3600000;
    const qint64 days = qint64(std::ceil(double(hours) / 24.0));
    texts.companion = Times::formatDateYMD(QDateTime::fromMSecsSinceEpoch(registered))
        + QStringLiteral("至今 · 与墨岚创作相伴") + QString::number(days) + QStringLiteral("天");

    _overview = texts;
    _today = today;

    _periodChartData.clear();
    const WriteRangeStat ranges = WriteRangeStat::analyse(overview.frequents);
    qint64 most = 0;
    // Every hour gets a bar, with 0 for those absent from the analysis, so the list has 24 entries
    // in order from "00:00" to "23:00".
    for (int hour = 0; hour < 24; ++hour) {
        const qint64 minutes = ranges.hours.value(hour, 0);
        most = std::max(most, minutes);
        const QString label
            = (hour <= 9 ? QStringLiteral("0") : QString()) + QString::number(hour) + QStringLiteral(":00");
        _periodChartData.append(TimePeriodChartData {label, double(minutes)});
    }
    // Quiet hours do not stretch to the full height: the axis reaches at least 12.
    _periodAxisTop = int(std::max<qint64>(most, 12));
    _preferenceText = ranges.preference();
    _periodRedraw = 0;
}

// The date is taken by value so that it lives in the coroutine's frame; the month steps below pass
// a temporary.
QCoro::Task<> WriteDataPageVm::loadMonthDateWords(QDate date)
{
    QPointer<WriteDataPageVm> self(this);
    const quint64 ticket = ++_calendarTickets;
    const QDate month(date.year(), date.month(), 1);
    // Another month than the one shown: the calendar moves there and focuses its first day.
    if (month != _calendarMonth) {
        // The month moves before the wait. A second quick step therefore counts from the new
        // month, and a load still running for the month left behind is refused when it arrives.
        _calendarMonth = month;
        _calendarDay = 0;
        setState();
    }
    WriteDataSource *manager = _source;
    QList<WriteStatDay> records;
    QString failure;
    try {
        auto loading = manager->getMonthRecords(month);
        records = co_await std::move(loading);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        CommonLog::logError(QStringLiteral("WriteDataPageVm.loadMonthDateWords:") + failure);
        co_return;
    }
    if (self->applyCalendarLoad(ticket, month, records))
        self->setState();
}

// The month test is needed besides the ticket. After a move from May to June, May's load can
// arrive while June's is still running; its ticket is newer than the last applied one, and only
// the month gives it away.
bool WriteDataPageVm::applyCalendarLoad(
    quint64 ticket, const QDate &month, const QList<WriteStatDay> &records)
{
    // The author may have moved to another month meanwhile, or a later load may have filled it.
    if (month != _calendarMonth || ticket <= _calendarApplied)
        return false;
    _calendarApplied = ticket;
    applyCalendar(month, records, now().date());
    // Tells loadMonthDateWords that there is something to redraw; reload redraws in any case.
    return true;
}

void WriteDataPageVm::applyCalendar(
    const QDate &month, const QList<WriteStatDay> &records, const QDate &today)
{
    _calendarRecords = records;
    CommonLog::logDebug(QStringLiteral("calenderMonthDataList = ") + listText(records));
    // Counts entries, which equals days only as long as the list holds one entry per day.
    const qsizetype writeDays = records.size();
    const bool current = month.year() == today.year() && month.month() == today.month();
    // The current month counts only up to and including today: on the 10th, 4 entries leave 6 idle
    // days. Any other month counts in full, so 4 entries in 30 days leave 26.
    const int days = current ? today.day() : month.daysInMonth();
    qint64 words = 0;
    for (const WriteStatDay &day : records)
        words += day.word;
    _calendar.writeDays = QString::number(writeDays);
    _calendar.idleDays = QString::number(days - writeDays);
    _calendar.total = QStringLiteral("累计") + QString::number(words) + QStringLiteral("字");
}

QCoro::Task<> WriteDataPageVm::showPreviousMonth()
{
    // Stepping from the first of a month cannot be clamped by a shorter month, and January steps
    // back to December of the year before.
    auto loading = loadMonthDateWords(_calendarMonth.addMonths(-1));
    co_await std::move(loading);
}

QCoro::Task<> WriteDataPageVm::showNextMonth()
{
    auto loading = loadMonthDateWords(_calendarMonth.addMonths(1));
    co_await std::move(loading);
}

qint64 WriteDataPageVm::checkTodayIsWrite(const QDate &day) const
{
    const WriteStatDay *entry = entryOf(_calendarRecords, day);
    return entry ? entry->word : 0;
}

QList<WriteCalendarCell> WriteDataPageVm::calendarCells() const
{
    QList<WriteCalendarCell> cells;
    const QDateTime moment = now();
    const QDate today = moment.date();
    const QDate first = _calendarMonth;
    const QDate last = first.addDays(first.daysInMonth() - 1);
    // Monday is day 1 in Qt. A month starting on a Wednesday (3) goes back 2 days to Monday; one
    // ending on a Friday (5) goes on 2 days to Sunday.
    const QDate start = first.addDays(1 - first.dayOfWeek());
    const QDate end = last.addDays(7 - last.dayOfWeek());
    for (QDate date = start; date <= end; date = date.addDays(1)) {
        WriteCalendarCell cell;
        cell.date = date;
        const bool inMonth = date >= first && date <= last;
        // Today's cell is marked only inside the shown month, not when it appears among the days
        // of a neighbouring one.
        cell.today = inMonth && date == today;
        cell.number = cell.today ? QStringLiteral("今") : QString::number(date.day());
        // A day lies after the current moment once it starts after now.
        const bool future = date > today;
        const qint64 words = checkTodayIsWrite(date);
        // The order matters: a later day of the next month is both outside and future, and has to
        // be marked outside.
        if (!inMonth)
            cell.mark = WriteCalendarCell::Mark::outside;
        else if (future)
            cell.mark = WriteCalendarCell::Mark::future;
        else
            cell.mark = words != 0 ? WriteCalendarCell::Mark::written : WriteCalendarCell::Mark::idle;
        // A coming day shows no figure, while a past day or today without an entry shows "0".
        cell.words = future && !cell.today ? QString() : QString::number(words);
        cells.append(cell);
    }
    return cells;
}
