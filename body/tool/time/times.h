#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

// Fixed date forms and the duration texts shown to the author. Every function reads the calendar
// fields the way the date-time is flagged (local time or UTC).
class Times
{
public:
    static inline const QString date = QStringLiteral("yyyy.MM.dd");
    static inline const QString dateDay = QStringLiteral("yyyy.MM.dd HH:mm");
    static inline const QString datetime = QStringLiteral("yyyy.MM.dd HH:mm:ss");
    static inline const QString dateYearMonthTime = QStringLiteral("yyyy年MM月dd日");

    // Run once at start-up; a second call fails.
    static QCoro::Task<void> init();

    static QString formatDate(const QDateTime &time);
    static QString formatDateDay(const QDateTime &time);
    static QString formatDatetime(const QDateTime &time);
    static QString formatDateYMD(const std::optional<QDateTime> &time = std::nullopt);
    static QString format(const QString &pattern, const std::optional<QDateTime> &time = std::nullopt);
    // The current local time in the given format.
    static QString formatter(const QString &pattern);

    // Whole seconds since the epoch.
    static qint64 timestamps();
    // The date-time of that many milliseconds since the epoch; outside ±8.64e15 fails.
    static QDateTime from(qint64 milliseconds, bool isUtc = false);
    static QDateTime fromSeconds(qint64 seconds, bool isUtc = false);

    // "MM : SS" with minutes not capped at 59 (3725 gives "62 : 05").
    static QString secondToHms(qint64 seconds);
    // "H时M分".
    static QString secondToHCh(qint64 seconds);
    // "M分S秒", "S秒" or "H时M分S秒".
    static QString secondToHChSFormat(qint64 seconds);
    // "H小时M分钟" or "M分钟"; a span shorter than a minute reads "1分钟".
    static QString timeSecondToHmCh(qint64 milliseconds);
};
