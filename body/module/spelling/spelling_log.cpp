/*
 * Writes a race's log lines to one append-only file. SpellingLog stamps each entry with the
 * clock's local time and hands it to LogFileOutput, which begins a new file once the size it
 * counts has reached the limit. The output must be started before its first write, which the
 * SpellingLog constructor does; after destroy, entries are dropped.
 */
#include "module/spelling/spelling_log.h"

#include "tool/storage/local_file_storage.h"
#include "tool/time/app_clock.h"

#include <QDir>
#include <QFileInfo>

LogFileOutput::LogFileOutput(QString path, qint64 limit)
    : _path(std::move(path))
    , _limit(limit)
{ }

LogFileOutput::~LogFileOutput()
{
    close();
}

void LogFileOutput::start()
{
    QDir().mkpath(QFileInfo(_path).absolutePath());
    _file.setFileName(_path);
    // A log that cannot be opened leaves the race alone: its lines are dropped.
    _file.open(QIODevice::WriteOnly | QIODevice::Append);
    _size = _file.isOpen() ? _file.size() : 0;
}

void LogFileOutput::write(const QString &entry)
{
    if (!_file.isOpen())
        return;
    // The check comes before the write, so with a limit of 100 a file at 99 still takes a whole
    // line and the next entry rotates.
    if (_size >= _limit)
        rotate();
    QByteArray line = entry.toUtf8();
    line.append('\n');
    const qint64 written = _file.write(line);
    if (written > 0)
        _size += written;
    _file.flush();
}

void LogFileOutput::rotate()
{
    _file.close();
    const QString older = _path + QStringLiteral(".1");
    // QFile::rename does not overwrite, so the older file must go first. If renaming fails, the
    // reopened file keeps its contents and size.
    QFile::remove(older);
    QFile::rename(_path, older);
    _file.open(QIODevice::WriteOnly | QIODevice::Append);
    _size = _file.isOpen() ? _file.size() : 0;
}

void LogFileOutput::close()
{
    if (_file.isOpen()) {
        _file.flush();
        _file.close();
    }
}

QString SpellingLog::defaultPath()
{
    return storage().getLogFile(QStringLiteral("spelling.log"));
}

SpellingLog::SpellingLog(QString path, const AppClock *clock, qint64 limit)
    : _clock(clock ? clock : AppClock::system())
    , _output(std::move(path), limit)
{
    _output.start();
}

void SpellingLog::info(const QString &message, const QString &error)
{
    if (_closed)
        return;
    QString entry = QStringLiteral("[I] TIME: ") + _clock->localNow().toString(Qt::ISODateWithMs)
        + QLatin1Char(' ') + message;
    if (!error.isEmpty())
        entry += QStringLiteral("  ERROR: ") + error;
    _output.write(entry);
}

void SpellingLog::destroy()
{
    _closed = true;
    _output.close();
}
