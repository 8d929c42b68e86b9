/*
 * Calls a keep-alive function at a fixed period through the scheduler. Each firing detaches one
 * renewal and arms the next, so a nonzero _pending marks the lease as running. The renewal is
 * static and works on copies, because it can outlive the lease.
 */
#include "module/sync/session/upload_lease.h"

#include "entity/sync/log/document_logger.h"
#include "tool/tasks/detach_logged.h"
#include "util/app_exception.h"

UploadLease::UploadLease(
    Scheduler &scheduler, DocumentLogger &logger, KeepAlive keepAlive, QString failurePrefix)
    : _scheduler(scheduler)
    , _logger(logger)
    , _keepAlive(std::move(keepAlive))
    , _failurePrefix(std::move(failurePrefix))
    , _context(std::make_unique<QObject>())
    , _alive(std::make_shared<int>(0))
{ }

UploadLease::~UploadLease()
{
    stop();
}

void UploadLease::start()
{
    // Starting twice changes nothing; the first call comes one period later, not at once.
    if (_pending == 0)
        arm();
}

void UploadLease::stop()
{
    if (_pending != 0)
        _scheduler.cancel(_pending);
    _pending = 0;
}

void UploadLease::arm()
{
    _pending = _scheduler.schedule(period, _context.get(), [this] {
        _pending = 0;
        detachLogged(
            renew(_alive, _keepAlive, &_logger, _failurePrefix), QStringLiteral("UploadLease.renew"));
        // Armed without waiting for the answer, so a slow renewal may overlap the next.
        arm();
    });
}

// Stopping does not silence a renewal already on its way; destroying the lease does, by expiring
// `alive`.
QCoro::Task<> UploadLease::renew(
    std::weak_ptr<int> alive, KeepAlive keepAlive, DocumentLogger *logger, QString failurePrefix)
{
    QString failure;
    try {
        auto renewing = keepAlive();
        co_await std::move(renewing);
    } catch (const AppException &error) {
        failure = error.message();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // The lease (and the engine's logger) may be gone by the time the answer arrives.
    if (!failure.isEmpty() && !alive.expired())
        logger->error(failurePrefix + failure);
}
