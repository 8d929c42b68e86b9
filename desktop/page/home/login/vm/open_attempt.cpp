/*
 * Runs one external login at a time and returns its result or its exception as an Outcome. run()
 * first closes the attempt before it, and close() can end a pending one from outside.
 */
#include "open_attempt.h"

#include "module/open/open_api.h"
#include "module/open/open_third.h"

#include <QPointer>

OpenAttempt::OpenAttempt(QObject *parent)
    : QObject(parent)
{ }

QCoro::Task<> OpenAttempt::close()
{
    // Emptied before the wait, so an overlapping close() finds nothing left to destroy.
    std::shared_ptr<OpenApi> adapter = std::move(_adapter);
    _adapter.reset();
    if (adapter) {
        auto destroying = adapter->destroy();
        co_await std::move(destroying);
    }
}

QCoro::Task<OpenAttempt::Outcome> OpenAttempt::run(OpenPlatform platform)
{
    QPointer<OpenAttempt> self(this);
    auto previous = close();
    co_await std::move(previous);
    if (!self)
        co_return Outcome {};
    std::shared_ptr<OpenApi> adapter = OpenThird::newInstance(platform);
    _adapter = adapter;
    Outcome outcome;
    try {
        auto login = adapter->login();
        outcome.result = co_await std::move(login);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    auto ending = adapter->destroy();
    co_await std::move(ending);
    // With the owner gone, the caller gets an empty Outcome even if the login succeeded.
    if (!self)
        co_return Outcome {};
    // A later run() may have stored its own adapter meanwhile, which must stay.
    if (_adapter == adapter)
        _adapter.reset();
    co_return outcome;
}
