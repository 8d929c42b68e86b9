/*
 * Holds a birth date as three optional parts and drops the day when a new year or month no longer
 * supports it. The year and month lists are filled once, while the days are worked out from the
 * current parts at each call; date() joins the parts when all three are set.
 */
#include "birth_date_choice.h"

BirthDateChoice::BirthDateChoice(std::optional<QDate> preset, int currentYear)
    : _currentYear(currentYear)
{
    for (int year = currentYear; year >= firstYear; --year)
        _years << year;
    for (int month = 1; month <= 12; ++month)
        _months << month;
    if (preset && preset->isValid()) {
        _year = preset->year();
        _month = preset->month();
        _day = preset->day();
    }
}

int BirthDateChoice::daysIn(std::optional<int> year, std::optional<int> month) const
{
    // Without a month the longest length is offered. Without a year the current one decides:
    // February has 29 days in 2024 and 28 in 2023.
    if (!month)
        return 31;
    return QDate(year.value_or(_currentYear), *month, 1).daysInMonth();
}

QList<int> BirthDateChoice::days() const
{
    QList<int> list;
    const int count = daysIn(_year, _month);
    for (int day = 1; day <= count; ++day)
        list << day;
    return list;
}

void BirthDateChoice::chooseYear(int year)
{
    _year = year;
    // 29 February 2024 changed to 2023 loses its day, as 29 is above 28; the 28th would stay.
    if (_day && *_day > daysIn(_year, _month))
        _day.reset();
}

void BirthDateChoice::chooseMonth(int month)
{
    _month = month;
    _day.reset();
}

void BirthDateChoice::chooseDay(int day)
{
    // A day the month does not have is ignored, and the earlier choice stays.
    if (day >= 1 && day <= daysIn(_year, _month))
        _day = day;
}

std::optional<QDate> BirthDateChoice::date() const
{
    if (!_year || !_month || !_day)
        return std::nullopt;
    const QDate made(*_year, *_month, *_day);
    if (!made.isValid())
        return std::nullopt;
    return made;
}

QString BirthDateChoice::yearText(std::optional<int> year)
{
    return year ? QString::number(*year) + QStringLiteral("年") : QStringLiteral("未选择");
}

QString BirthDateChoice::monthText(std::optional<int> month)
{
    return month ? QString::number(*month) + QStringLiteral("月") : QStringLiteral("未选择");
}

QString BirthDateChoice::dayText(std::optional<int> day)
{
    return day ? QString::number(*day) + QStringLiteral("日") : QStringLiteral("未选择");
}
