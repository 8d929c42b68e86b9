#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <nlohmann/json.hpp>

// The program's one log: a file per day in the folder "log" of the data folder (DailyLogFileOutput).
// Lines of level info and above are kept; trace and debug are dropped. A line reads
// "[W] TIME: 2024-03-03T09:05:07.250 message". Callers on any thread only queue their line; one
// background writer appends it, so logging never waits for the disk. Maps and JSON are written as
// JSON with secret values masked (LogMasker).
class CommonLog
{
public:
    enum class Level { trace, debug, info, warning, error };

    static void logTrace(const QString &message) { log(Level::trace, message); }
    static void logDebug(const QString &message) { log(Level::debug, message); }
    static void logInfo(const QString &message) { log(Level::info, message); }
    static void logWarn(const QString &message) { log(Level::warning, message); }
    static void logError(const QString &message) { log(Level::error, message); }

    static void logTrace(const char *message) { log(Level::trace, QString::fromUtf8(message)); }
    static void logDebug(const char *message) { log(Level::debug, QString::fromUtf8(message)); }
    static void logInfo(const char *message) { log(Level::info, QString::fromUtf8(message)); }
    static void logWarn(const char *message) { log(Level::warning, QString::fromUtf8(message)); }
    static void logError(const char *message) { log(Level::error, QString::fromUtf8(message)); }

    static void logTrace(const nlohmann::ordered_json &value) { log(Level::trace, value); }
    static void logDebug(const nlohmann::ordered_json &value) { log(Level::debug, value); }
    static void logInfo(const nlohmann::ordered_json &value) { log(Level::info, value); }
    static void logWarn(const nlohmann::ordered_json &value) { log(Level::warning, value); }
    static void logError(const nlohmann::ordered_json &value) { log(Level::error, value); }

    static void log(Level level, const QString &message);
    static void log(Level level, const nlohmann::ordered_json &value);
    // A map, hash or list is written as JSON with secrets masked; anything else as its text.
    static void log(Level level, const QVariant &value);

    // Writes a line forwarded from the worker ("Biz"/"log"): the level word is "trace", "debug",
    // "info", "warn" or "error"; any other word throws AppException("缺少Log类型").
    static void writeForwarded(const QString &levelWord, const QString &message);

    // The line as it is written to the file.
    static QString formatLine(Level level, const QDateTime &time, const QString &message);
    static QString labelOf(Level level);

    // The current day's file (the open file's day once a line is written).
    static QString currentLogFile();

    // Waits until every line queued so far is in the file (for shut-down and tests).
    static void flush();
};

// Module functions: with fromWork (code on the worker thread) the line is sent to the UI thread as
// the task "Biz"/"log" when a worker bridge is installed, and the call returns at once.
void logDebug(const QString &message, bool fromWork = false);
void logInfo(const QString &message, bool fromWork = false);
void logWarn(const QString &message, bool fromWork = false);
void logError(const QString &message, bool fromWork = false);
