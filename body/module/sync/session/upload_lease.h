#pragma once

#include "tool/event/scheduler.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class DocumentLogger;

// Keeps an upload grant of the sync service alive: every 60 s, until stopped (or destroyed), it
// calls the keep-alive; a failing keep-alive is logged with the prefix and changes nothing else.
class UploadLease
{
public:
    static constexpr std::chrono::seconds period {60};
    using KeepAlive = std::function<QCoro::Task<>()>;

    UploadLease(Scheduler &scheduler, DocumentLogger &logger, KeepAlive keepAlive, QString failurePrefix);
    ~UploadLease();
    UploadLease(const UploadLease &) = delete;
    UploadLease &operator=(const UploadLease &) = delete;

    void start();
    void stop();
    bool isRunning() const { return _pending != 0; }

private:
    void arm();
    static QCoro::Task<> renew(
        std::weak_ptr<int> alive, KeepAlive keepAlive, DocumentLogger *logger, QString failurePrefix);

    Scheduler &_scheduler;
    DocumentLogger &_logger;
    KeepAlive _keepAlive;
    QString _failurePrefix;
    std::unique_ptr<QObject> _context;
    std::shared_ptr<int> _alive;
    Scheduler::Id _pending = 0;
};
