#pragma once

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QString>

#include <memory>

// The file sink of the log: one file per day, "zerapond_" + yyyy年MM月dd日 + ".txt" in the log folder,
// opened for appending so that several starts on one day share a file. It rolls over when the date of
// a line differs from the date of the open file, and reopens a file deleted while open. Not
// thread-safe: the log writer owns it.
class DailyLogFileOutput
{
public:
    explicit DailyLogFileOutput(QString prefix = QStringLiteral("zerapond_"));
    ~DailyLogFileOutput();

    DailyLogFileOutput(const DailyLogFileOutput &) = delete;
    DailyLogFileOutput &operator=(const DailyLogFileOutput &) = delete;

    // Writes the line and a line break to the file of `time`'s date in `folder`. Returns false (the
    // line is dropped) when the file cannot be created or written.
    bool output(const QString &folder, const QDateTime &time, const QString &line);

    // The name of the file of a date.
    QString fileName(const QDate &date) const;
    // The file of the open file's date, or of today when none is open.
    QString getLogFile(const QString &folder) const;

    // Flushes and closes the open file.
    void destroy();

private:
    QString _prefix;
    QString _folder;
    QDate _date;
    std::unique_ptr<QFile> _file;
};
