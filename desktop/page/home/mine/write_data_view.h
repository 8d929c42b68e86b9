#pragma once

#include "desktop/page/home/mine/vm/write_data_page_vm.h"
#include "widget/page/base_state.h"

#include <QStringList>

#include <functional>

class QLabel;
class QPushButton;
class StableBtn;
class TooltipBehaviorCard;
class WriteBarChart;
class WriteCalendarView;

// The writing-statistics tab: "今日概览", the words and writing-time charts of this week or month,
// the hours of the day the author writes in, the month calendar and "数据总览", on one page that
// scrolls. It only lays out what its view model prepared, switches the charts' ranges and moves the
// calendar; nothing on it edits data.
class WriteDataView : public StateOf<WriteDataPageVm>
{
    Q_OBJECT

public:
    // `makeVm` makes the view model (the program's statistics when empty).
    explicit WriteDataView(std::function<WriteDataPageVm *()> makeVm = {}, QWidget *parent = nullptr);
    ~WriteDataView() override;

    void rebuild() override;
    // Whether the home frame shows this tab; while hidden (or covered by a page) write-record changes
    // wait and refresh once when it shows again.
    void setTabVisible(bool visible);

    // The figure of that label as it reads ("12字", "1时5分", "3次").
    QString figure(const QString &label) const;
    QString text(const QString &objectName) const;
    WriteBarChart *wordsChart() const { return _wordsChart; }
    WriteBarChart *timeChart() const { return _timeChart; }
    WriteBarChart *periodChart() const { return _periodChart; }
    WriteCalendarView *calendarView() const { return _calendar; }
    TooltipBehaviorCard *tooltip() const { return _tooltip; }
    // "本周" and "本月" of the words chart (0) or the time chart (1).
    QPushButton *rangeButton(int chart, int range) const;
    StableBtn *previousMonthButton() const { return _previousMonth; }
    StableBtn *nextMonthButton() const { return _nextMonth; }

    // The tooltip lines of a words bar, a time bar and a time-of-day bar.
    static QStringList writeTipsView(const QDateTime &day, qint64 words);
    static QStringList timeTipsView(const QDateTime &day, qint64 seconds);
    static QStringList timePeriodTipsView(const QString &hour, double minutes);
    // The words and seconds a bar stands for.
    static qint64 barWords(const ChartData &bar);
    static qint64 barSeconds(const ChartData &bar);

protected:
    BaseViewModel *createVM() override;
    void initState() override;
    void applyTheme() override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    class Figure;

    void updateVisible();
    void showTips(int chart, int index, QPoint at);
    QWidget *buildToday();
    QWidget *buildWordsCard();
    QWidget *buildTimeCard();
    QWidget *buildPeriodCard();
    QWidget *buildCalendarCard();
    QWidget *buildOverviewCard();
    Figure *addFigure(const QString &label, uint icon, bool blue);

    std::function<WriteDataPageVm *()> _makeVm;
    bool _tabVisible = true;
    bool _covered = false;
    QWidget *_content = nullptr;
    QList<Figure *> _figures;
    QList<QLabel *> _titles;
    QList<QLabel *> _lines;
    QList<QWidget *> _cards;
    QLabel *_summary = nullptr;
    QLabel *_wordsTotal = nullptr;
    QLabel *_timeTotal = nullptr;
    QLabel *_preference = nullptr;
    QLabel *_month = nullptr;
    QLabel *_monthLine = nullptr;
    QLabel *_companion = nullptr;
    QPushButton *_ranges[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};
    WriteBarChart *_wordsChart = nullptr;
    WriteBarChart *_timeChart = nullptr;
    WriteBarChart *_periodChart = nullptr;
    WriteCalendarView *_calendar = nullptr;
    StableBtn *_previousMonth = nullptr;
    StableBtn *_nextMonth = nullptr;
    TooltipBehaviorCard *_tooltip = nullptr;
};
