#pragma once

#include "module/processor/executor.h"
#include "module/processor/handler.h"
#include "module/processor/process_work.h"
#include "module/sync/error/doc_sync_exception.h"
#include "tool/storage/key_value_handler.h"
#include "tool/tasks/task_params.h"
#include "util/argument_error.h"
#include "util/service_error.h"

#include <QList>

#include <memory>
#include <stdexcept>
#include <vector>

// The test's own services on the two sides of the bridge.

// Worker: "echo" [value] answers the value; "params" answers the parameter list as it came;
// "fail" [kind] fails with an error of that kind; "relay" [n] asks the UI's "Relay"/"back" [n] and
// answers its answer plus one; "kv" [key, n] stores n through the settings handler and reads it
// back; "notify" [name, n] posts n events [i]; "order" [n] sends n tasks "Order"/"record" [i] at
// once and answers when all are answered.
class ProbeExecutor : public Executor
{
public:
    QString name() const override { return QStringLiteral("Probe"); }

    QCoro::Task<TaskValue> execute(QString function, TaskValue params) override
    {
        const TaskParams p(name(), function, params);
        if (function == QLatin1String("echo"))
            co_return p.at(0);
        if (function == QLatin1String("params"))
            co_return params;
        if (function == QLatin1String("fail"))
            fail(p.text(0));
        if (function == QLatin1String("relay")) {
            auto asking = ProcessWork::current()->executeTask(
                QStringLiteral("Relay"), QStringLiteral("back"), TaskValue::array({p.integer(0)}));
            const TaskValue answer = co_await std::move(asking);
            co_return answer.get<qint64>() + 1;
        }
        if (function == QLatin1String("kv")) {
            auto storing = KeyValueHandler::setInt(p.text(0), p.integer(1));
            co_await std::move(storing);
            auto reading = KeyValueHandler::optInt(p.text(0));
            const qint64 value = co_await std::move(reading);
            co_return value;
        }
        if (function == QLatin1String("notify")) {
            for (qint64 i = 0; i < p.integer(1); ++i)
                ProcessWork::current()->notifyEvent(p.text(0), TaskValue::array({i}));
            co_return TaskValue();
        }
        if (function == QLatin1String("order")) {
            std::vector<QCoro::Task<TaskValue>> sent;
            for (qint64 i = 0; i < p.integer(0); ++i)
                sent.push_back(ProcessWork::current()->executeTask(
                    QStringLiteral("Order"), QStringLiteral("record"), TaskValue::array({i})));
            TaskValue answers = TaskValue::array();
            for (auto &task : sent) {
                TaskValue answer = co_await std::move(task);
                answers.push_back(std::move(answer));
            }
            co_return answers;
        }
        noSuchFunction(function);
    }

    [[noreturn]] static void fail(const QString &kind)
    {
        if (kind == QLatin1String("text"))
            throw AppException(QStringLiteral("文本错误"));
        if (kind == QLatin1String("clientDocSync"))
            throw ClientDocSyncException(3101, QStringLiteral("查询的文档数目不一致"));
        if (kind == QLatin1String("docSync"))
            throw DocSyncException(1101, QStringLiteral("文档不存在"));
        if (kind == QLatin1String("service"))
            throw ServiceError(401, QStringLiteral("登录已失效"));
        if (kind == QLatin1String("argument"))
            throw ArgumentError(QStringLiteral("docAttrKey"),
                QStringLiteral("BookChapter fillDocumentEntity配置错误"), QStringLiteral("title2"));
        throw std::runtime_error("boom");
    }
};

// UI: "back" [n] asks the worker's "Probe"/"echo" [n * 10] and answers its answer.
class RelayHandler : public Handler
{
public:
    explicit RelayHandler(ProcessUi &process)
        : _process(process)
    { }

    QString name() const override { return QStringLiteral("Relay"); }

    QCoro::Task<TaskValue> execute(QString function, TaskValue params) override
    {
        const TaskParams p(name(), function, params);
        if (function != QLatin1String("back"))
            noSuchFunction(function);
        auto asking = _process.executeTask(
            QStringLiteral("Probe"), QStringLiteral("echo"), TaskValue::array({p.integer(0) * 10}));
        const TaskValue answer = co_await std::move(asking);
        co_return answer;
    }

private:
    ProcessUi &_process;
};

// UI: "record" [i] notes i in arrival order and answers it.
class OrderHandler : public Handler
{
public:
    QString name() const override { return QStringLiteral("Order"); }

    QCoro::Task<TaskValue> execute(QString function, TaskValue params) override
    {
        const TaskParams p(name(), function, params);
        arrived->append(p.integer(0));
        co_return p.integer(0);
    }

    std::shared_ptr<QList<qint64>> arrived = std::make_shared<QList<qint64>>();
};
