#pragma once

#include "module/open/login_result.h"
#include "module/open/open_platform.h"

#include <QCoroTask>
#include <QObject>

#include <exception>
#include <memory>
#include <optional>

class OpenApi;

// A page's sign-in through an outside platform's window, one at a time: a new attempt closes the window
// of the one before, and a page that goes closes the window of the one running (end()).
class OpenAttempt : public QObject
{
public:
    struct Outcome
    {
        // What the window gave; none after a failure, and when the attempt's owner went meanwhile.
        std::optional<LoginResult> result;
        // The failure (none when the window gave a result or the owner went).
        std::exception_ptr error;
    };

    explicit OpenAttempt(QObject *parent);

    // Closes the window of the attempt before, then signs in through `platform`'s window.
    QCoro::Task<Outcome> run(OpenPlatform platform);
    // Closes the window of the attempt before (waits for it).
    QCoro::Task<> close();
    // Whether an attempt's window is open.
    bool running() const { return bool(_adapter); }

private:
    std::shared_ptr<OpenApi> _adapter;
};
