/*
 * Keeps one day file open between lines and decides before each write whether it still fits the
 * line's date and folder. The date comes from the line, not from the clock, so a line queued just
 * before midnight lands in the day it was logged.
 */
#include "tool/log/daily_log_file_output.h"

#include <QDir>

DailyLogFileOutput::DailyLogFileOutput(QString prefix)
    : _prefix(std::move(prefix))
{ }

DailyLogFileOutput::~DailyLogFileOutput()
{
    destroy();
}

QString DailyLogFileOutput::fileName(const QDate &date) const
{
    return _prefix + date.toString(QStringLiteral("yyyy年MM月dd日")) + QStringLiteral(".txt");
}

QString DailyLogFileOutput::getLogFile(const QString &folder) const
{
    const QDate date = _file ? _date : QDate::currentDate();
    return QDir(folder).filePath(fileName(date));
}

bool DailyLogFileOutput::output(const QString &folder, const QDateTime &time, const QString &line)
{
    const QDate date = time.date();
    // A day file deleted while open (the cache was cleared) is made again; lines written to the
    // deleted file would be lost.
    if (!_file || date != _date || folder != _folder || !QFile::exists(_file->fileName())) {
        destroy();
        if (!QDir().mkpath(folder))
            return false;
        auto file = std::make_unique<QFile>(QDir(folder).filePath(fileName(date)));
        if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            return false;
        // Stored only after a successful open: a failure leaves no open file, so the next line
        // tries again.
        _file = std::move(file);
        _date = date;
        _folder = folder;
    }
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    if (_file->write(bytes) != bytes.size())
        return false;
    // Flushed per line, so that a line reported as written is no longer held in QFile's buffer.
    return _file->flush();
}

void DailyLogFileOutput::destroy()
{
    if (_file) {
        _file->flush();
        _file->close();
        _file.reset();
    }
    _date = QDate();
}
