#pragma once

#include "entity/dto/correct_config_dto.h"
#include "entity/dto/corrected_dto.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class Scheduler;
class WriterApi;

// One proof-reading job (智能纠错): the text is committed and paid for, its progress is asked for
// every second until the service is done, and the corrections are collected. Progress: -2 new,
// -1 stopped, 0 to below 1 running, 1 done. UI thread only.
class Corrector : public QObject
{
    Q_OBJECT

public:
    using StatusCallback = std::function<void(bool running)>;
    using FinishCallback = std::function<void()>;

    // The service and the timers: the program's when none are given.
    Corrector(StatusCallback onCorrectStatus, FinishCallback onCorrectFinish, WriterApi *api = nullptr,
        Scheduler *scheduler = nullptr, QObject *parent = nullptr);
    ~Corrector() override;

    // The price, fetched once per process.
    static QCoro::Task<CorrectConfigDto> getConfig(WriterApi *api = nullptr);
    static void forgetConfig();

    // Starts a job unless one runs or is done; a failed commit stops the corrector and is passed on.
    QCoro::Task<> startCorrect(QString text, qint64 cost);
    void stopCorrect();
    // Ends the corrector: a running job is cancelled on the service (not waited for).
    void destroy();

    double progress() const { return _progress; }
    int queuing() const { return _queuing; }
    const QString &text() const { return _text; }
    const QList<CorrectedDto> &corrects() const { return _corrects; }

signals:
    // The progress stream: every new progress value, from the first start on.
    void progressChanged(double progress);
    // The stream is closed: the corrector was destroyed after it had been started.
    void progressClosed();

private:
    bool running() const { return _progress >= 0 && _progress < 1; }
    void scheduleAcquire();
    QCoro::Task<> _loopAcquire();
    WriterApi &api() const;

    double _progress = -2;
    StatusCallback _onCorrectStatus;
    FinishCallback _onCorrectFinish;
    QString _text;
    std::optional<QString> _ticket;
    int _queuing = -1;
    QList<CorrectedDto> _corrects;
    WriterApi *_api;
    Scheduler *_scheduler;
    // Each start makes a new job: answers of an older one are dropped.
    quint64 _job = 0;
};
