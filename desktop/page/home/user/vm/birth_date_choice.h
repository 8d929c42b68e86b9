#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// The choice of the birth-date dialog: year (this year down to 1921), month and day. The day list
// follows the chosen year and month (29 February only in a leap year); choosing a month clears the
// day, choosing a year keeps it only while that year has it.
class BirthDateChoice
{
public:
    static constexpr int firstYear = 1921;

    explicit BirthDateChoice(
        std::optional<QDate> preset = std::nullopt, int currentYear = QDate::currentDate().year());

    const QList<int> &years() const { return _years; }
    const QList<int> &months() const { return _months; }
    QList<int> days() const;

    std::optional<int> year() const { return _year; }
    std::optional<int> month() const { return _month; }
    std::optional<int> day() const { return _day; }

    void chooseYear(int year);
    void chooseMonth(int month);
    void chooseDay(int day);

    // The chosen date; none while a part is missing.
    std::optional<QDate> date() const;
    // "<n>年" / "<n>月" / "<n>日", or "未选择".
    static QString yearText(std::optional<int> year);
    static QString monthText(std::optional<int> month);
    static QString dayText(std::optional<int> day);

private:
    int daysIn(std::optional<int> year, std::optional<int> month) const;

    int _currentYear;
    QList<int> _years;
    QList<int> _months;
    std::optional<int> _year;
    std::optional<int> _month;
    std::optional<int> _day;
};
