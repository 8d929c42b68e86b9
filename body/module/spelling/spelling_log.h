#pragma once

#include <QFile>
#include <QString>

class AppClock;

// The file output of the race log: made with its folders when missing, opened for appending, one
// line per entry. A file that reached the size limit is kept as "<name>.1" (replacing the older
// one) and a new file begun.
class LogFileOutput
{
public:
    static constexpr qint64 rotateBytes = 5 * 1024 * 1024;

    explicit LogFileOutput(QString path, qint64 limit = rotateBytes);
    ~LogFileOutput();

    void start();
    void write(const QString &entry);
    // Flushes and closes.
    void close();
    const QString &path() const { return _path; }

private:
    void rotate();

    QString _path;
    qint64 _limit;
    QFile _file;
    // The file's size, followed in memory rather than asked of the system for each line.
    qint64 _size = 0;
};

// The log of one race room: "spelling.log" in the log folder, shared by every room; info lines
// "[I] TIME: <local ISO time> <message>". Closed when the room is left.
class SpellingLog
{
public:
    SpellingLog(QString path, const AppClock *clock, qint64 limit = LogFileOutput::rotateBytes);

    // "spelling.log" in the log folder of the data folder.
    static QString defaultPath();

    void info(const QString &message, const QString &error = {});
    void destroy();

private:
    const AppClock *_clock;
    LogFileOutput _output;
    bool _closed = false;
};
