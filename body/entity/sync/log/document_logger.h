#pragma once

#include <QList>
#include <QString>

#include <memory>

// Receives every line of the engine's logger: level 1 error, 2 warning, 3 debug.
class LogPrinter
{
public:
    virtual ~LogPrinter() = default;
    virtual void log(int level, const QString &message) = 0;
};

// The engine's logger: hands each line to every registered printer in registration order. A printer
// that fails with a recoverable error (AppException or std::runtime_error) is skipped for that line.
class DocumentLogger
{
public:
    static constexpr int levelError = 1;
    static constexpr int levelWarn = 2;
    static constexpr int levelDebug = 3;

    void registerLogPrinter(std::shared_ptr<LogPrinter> printer);
    void error(const QString &message) { print(levelError, message); }
    void warn(const QString &message) { print(levelWarn, message); }
    void debug(const QString &message) { print(levelDebug, message); }

private:
    void print(int level, const QString &message);

    QList<std::shared_ptr<LogPrinter>> _printers;
};
