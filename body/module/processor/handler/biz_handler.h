#pragma once

#include "module/processor/handler.h"
#include "tool/tasks/frame_biz_functions.h"

#include <functional>

class AppNetwork;
class LocalValueStorage;

// "Biz": what the worker needs of the UI thread's stores and services: reads of the book tables of
// the current writer database for export and import, the author's name, the sync service's REST
// calls, the network and push-connection state, toasts and the worker's log lines.
class BizHandler : public Handler
{
public:
    struct Services
    {
        AppNetwork *network = nullptr;
        LocalValueStorage *store = nullptr;
        // The sync service call named after "SyncApi." ("token", "checkout", "running", "commit",
        // "discard") with its parameter object; absent until the sync service is built.
        std::function<QCoro::Task<TaskValue>(QString call, TaskValue param)> syncApi;
        // The last push-connection state the sync manager was given; false until one was.
        std::function<bool()> isSyncConnected;
    };

    explicit BizHandler(Services services);

    QString name() const override { return QStringLiteral("Biz"); }
    QCoro::Task<TaskValue> execute(QString function, TaskValue params) override;

private:
    Services _services;
    FrameBizFunctions _frame;
};
