#pragma once

#include "page/base_model.h"

#include <QPointer>

class AppApi;
class ApiCancelToken;
class Scheduler;

// The base of the page models that call the app service: the client they talk to (the program's,
// unless one is given) and the time an answer may take. The REST client waits for an answer as long
// as the server keeps the connection; a page behind a waiting dialog that nobody can close cannot.
class AppCallModel : public BaseModel
{
    Q_OBJECT

public:
    // How long an answer may take before the call fails with the client's receive time-out text.
    static constexpr int answerLimitMs = 30000;

    // The program's client; answers are timed on `scheduler` (the event loop's timers when none).
    explicit AppCallModel(QObject *parent = nullptr);
    explicit AppCallModel(Scheduler &scheduler, QObject *parent = nullptr);
    AppCallModel(AppApi &app, Scheduler &scheduler, QObject *parent = nullptr);

    // The owner's view model; throws when the model is not bound to one.
    BaseViewModel &owner() const;

protected:
    // Throws when the program's client is not installed yet. The operations call it inside their
    // waited task, so that failure is shown like any other.
    AppApi &app() const;
    Scheduler &scheduler() const { return *_scheduler; }

private:
    AppApi *_app = nullptr;
    Scheduler *_scheduler;
};

// Cancels the calls it is handed to once the answer limit has passed; ends with its scope.
class AnswerLimit
{
public:
    explicit AnswerLimit(Scheduler &scheduler);
    ~AnswerLimit();
    AnswerLimit(const AnswerLimit &) = delete;
    AnswerLimit &operator=(const AnswerLimit &) = delete;

    ApiCancelToken *token() const { return _token; }

private:
    ApiCancelToken *_token;
};
