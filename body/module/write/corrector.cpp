/*
 * Runs one text correction at a time: startCorrect commits the text and receives a ticket, then
 * _loopAcquire polls with it, collecting corrections until progress reaches 1. _progress holds the
 * state: -2 counts as never started, -1 as stopped, 0 and above as started. _job numbers the runs,
 * and each coroutine compares its own number after waiting, so a late answer cannot touch a newer
 * run. The configuration is cached outside the object and shared between correctors.
 */
#include "module/write/corrector.h"

#include "data/api/api_wrapper.h"
#include "data/api/writer_api.h"
#include "module/account/master.h"
#include "tool/event/scheduler.h"
#include "tool/tasks/detach_logged.h"
#include "tool/toast/toasts.h"
#include "util/app_exception.h"
#include "util/global_slate.h"

#include <QPointer>

#include <chrono>

namespace {

std::optional<CorrectConfigDto> &cachedConfig()
{
    static std::optional<CorrectConfigDto> config;
    // Registered once, on the first call. The reset empties the value but keeps the object, so
    // references to it stay valid.
    static const GlobalSlate::Member joined("Corrector.config", [] { config.reset(); });
    return config;
}

constexpr std::chrono::seconds acquirePeriod(1);

} // namespace

Corrector::Corrector(StatusCallback onCorrectStatus, FinishCallback onCorrectFinish, WriterApi *api,
    Scheduler *scheduler, QObject *parent)
    : QObject(parent)
    , _onCorrectStatus(std::move(onCorrectStatus))
    , _onCorrectFinish(std::move(onCorrectFinish))
    , _api(api)
    , _scheduler(scheduler ? scheduler : &Scheduler::system())
{ }

Corrector::~Corrector() = default;

WriterApi &Corrector::api() const
{
    return _api ? *_api : ::api().writer();
}

QCoro::Task<CorrectConfigDto> Corrector::getConfig(WriterApi *api)
{
    // Callers that arrive before the first answer each send a request, and the last answer stays.
    // A failed request caches nothing, so the next call asks again.
    if (cachedConfig())
        co_return *cachedConfig();
    WriterApi &writer = api ? *api : ::api().writer();
    auto asking = writer.correctConfig();
    const CorrectConfigDto config = co_await std::move(asking);
    cachedConfig() = config;
    co_return config;
}

void Corrector::forgetConfig()
{
    cachedConfig().reset();
}

void Corrector::stopCorrect()
{
    // Ends the run locally without a message to the service; cancelling is left to destroy, or to
    // startCorrect when a commit is still under way.
    _progress = -1;
    if (_onCorrectStatus)
        _onCorrectStatus(false);
}

QCoro::Task<> Corrector::startCorrect(QString text, qint64 cost)
{
    // A finished run keeps _progress at 1, so it too blocks a start until stopCorrect or destroy.
    if (_progress >= 0)
        co_return;
    _text = std::move(text);
    const bool first = _progress == -2;
    _corrects.clear();
    _progress = 0;
    // Progress alone cannot tell runs apart: after a stop and restart during the commit a run is
    // active again, but job is 1 while _job is 2.
    const quint64 job = ++_job;
    if (!first)
        emit progressChanged(0);
    QPointer<Corrector> self(this);
    // The service outlives the corrector: a job whose corrector went meanwhile is still cancelled.
    WriterApi &writer = api();
    try {
        auto committing = writer.correctCommit(_text, cost);
        const CorrectCommitDto answer = co_await std::move(committing);
        // self is tested first, because the other two conditions read members of an object that
        // may be gone.
        if (!self || job != _job || !running()) {
            // Stopped or gone while the commit travelled: nobody waits for this job any more.
            if (!answer.ticket.isEmpty())
                detachLogged(writer.correctCancel(answer.ticket), QStringLiteral("Corrector.cancel"));
            co_return;
        }
        _queuing = int(answer.queuing);
        _ticket = answer.ticket;
        if (_onCorrectStatus)
            _onCorrectStatus(true);
        if (answer.ling)
            Master::updateLing(*answer.ling);
        scheduleAcquire();
    } catch (...) {
        // Only the run that failed is stopped, not one started since; the caller gets the
        // exception either way.
        if (self && job == _job)
            stopCorrect();
        throw;
    }
}

void Corrector::scheduleAcquire()
{
    // The next request is planned only after an answer, so a slow service stretches the interval
    // instead of piling up requests.
    _scheduler->schedule(std::chrono::duration_cast<std::chrono::milliseconds>(acquirePeriod), this,
        [this] { detachLogged(_loopAcquire(), QStringLiteral("Corrector.acquire")); });
}

QCoro::Task<> Corrector::_loopAcquire()
{
    // A timer set before a stop may still fire; it ends here.
    if (!running() || !_ticket)
        co_return;
    const quint64 job = _job;
    QPointer<Corrector> self(this);
    try {
        auto asking = api().correctAcquire(*_ticket);
        const CorrectAcquireDto answer = co_await std::move(asking);
        // A stop, finish, destroy or new start while the request travelled wins over its answer.
        if (!self || job != _job || !running())
            co_return;
        for (const CorrectedDto &correct : answer.corrects)
            _corrects.append(correct);
        if (answer.progress >= 1) {
            _queuing = -1;
            // The callbacks report a finish once: the first answer at 1 or more sets _progress to
            // exactly 1.
            if (_progress != 1) {
                _progress = 1;
                if (_onCorrectFinish)
                    _onCorrectFinish();
                if (_onCorrectStatus)
                    _onCorrectStatus(false);
            }
        } else {
            _queuing = int(answer.queuing);
            _progress = answer.progress;
            scheduleAcquire();
        }
        emit progressChanged(_progress);
    } catch (const AppException &error) {
        if (!self || job != _job || !running())
            co_return;
        // No further poll is scheduled on this path, so one failed request ends the run.
        stopCorrect();
        Toasts::showFail(QStringLiteral("纠错出错，") + error.message());
    }
}

void Corrector::destroy()
{
    if (running()) {
        stopCorrect();
        if (_ticket)
            detachLogged(api().correctCancel(*_ticket), QStringLiteral("Corrector.cancel"));
    }
    // stopCorrect has left _progress at -1, so a run cancelled just above is closed here as well.
    if (_progress != -2) {
        _corrects.clear();
        emit progressClosed();
    }
    _ticket.reset();
    // A commit still travelling now sees a foreign number and cancels the ticket it receives.
    ++_job;
}
