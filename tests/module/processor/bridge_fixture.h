#pragma once

#include "module/processor/executor/work_config.h"
#include "module/processor/handler/ui_config.h"
#include "module/processor/process_ui.h"
#include "module/processor/process_work.h"
#include "testkit/temp_home.h"
#include "testkit/wait.h"
#include "tool/app/completer.h"
#include "tool/device/app_network.h"
#include "tool/device/devices.h"
#include "tool/log/common_log.h"
#include "tool/storage/local_file_storage.h"
#include "tool/storage/local_value_storage.h"
#include "util/app_exception.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

// A UI thread (the test's) and a real worker thread joined by the bridge, with the program's
// handlers and executors over a settings store and folders of the test's own. Tests may add
// services of their own on either side, and run code on the worker with onWorker().
class BridgeFixture : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        dataDir = path("data");
        QDir().mkpath(dataDir);
        files.setFolders(dataDir, path("cache"), path("documents"));
        // The log of this test goes into its own folder.
        storage().setFolders(dataDir, path("cache"), path("documents"));
        waitFor(store.preInit(dataDir));
        if (!Devices::get().isReady())
            waitFor(Devices::get().init(store));
    }

    void TearDown() override
    {
        process.reset();
        waitFor(store.waitForWrites());
        CommonLog::flush();
    }

    UiHandlerServices handlerServices()
    {
        UiHandlerServices services;
        services.store = &store;
        services.files = &files;
        services.devices = &Devices::get();
        services.network = &AppNetwork::network();
        services.debug = [] { return true; };
        return services;
    }

    // Starts the worker, registers the program's handlers (with `uiExtra`) and executors (with
    // `workExtra`, run on the worker) and completes the handshake.
    void startBridge(std::function<void(ProcessWork &)> workExtra = {},
        std::function<void(ProcessUi &)> uiExtra = {}, UiHandlerServices services = {})
    {
        if (!services.store)
            services = handlerServices();
        ProcessWork::Setup setup = WorkConfig::setup();
        setup.config = [workExtra](ProcessWork &work) {
            WorkConfig::registerExecutors(work, {});
            if (workExtra)
                workExtra(work);
        };
        process = std::make_unique<ProcessUi>(setup);
        waitFor(process->start());
        waitFor(process->run([services, uiExtra](ProcessUi &ui) {
            uiConfig(ui, services);
            if (uiExtra)
                uiExtra(ui);
        }));
        waitFor(process->startup());
    }

    // Runs the job on the worker thread and waits (running the test's event loop, so the UI side
    // keeps answering) for its value or failure.
    template<typename T> T onWorker(std::function<QCoro::Task<T>()> job)
    {
        struct Outcome
        {
            std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
            std::exception_ptr error;
        };
        Completer<std::shared_ptr<Outcome>> done;
        QObject *workerLoop = QAbstractEventDispatcher::instance(process->workerThread());
        QMetaObject::invokeMethod(
            workerLoop, [job, done] { drive<T, Outcome>(job, done); }, Qt::QueuedConnection);
        auto waiting
            = [](Completer<std::shared_ptr<Outcome>> completer) -> QCoro::Task<std::shared_ptr<Outcome>> {
            std::shared_ptr<Outcome> outcome = co_await completer;
            co_return outcome;
        };
        std::shared_ptr<Outcome> outcome = waitFor(waiting(done));
        if (outcome->error)
            std::rethrow_exception(outcome->error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*outcome->value);
    }

    // The message of the failure of a job on the worker, or "<no failure>".
    template<typename T> QString failureOnWorker(std::function<QCoro::Task<T>()> job)
    {
        try {
            onWorker<T>(std::move(job));
        } catch (const AppException &error) {
            return error.message();
        }
        return QStringLiteral("<no failure>");
    }

    // Every line written to this test's log so far.
    QString logText()
    {
        CommonLog::flush();
        QString text;
        for (const QFileInfo &file : QDir(storage().getLogFolder()).entryInfoList(QDir::Files)) {
            QFile log(file.filePath());
            if (log.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(log.readAll());
        }
        return text;
    }

    QString dataDir;
    LocalFileStorage files;
    LocalValueStorage store;
    std::unique_ptr<ProcessUi> process;

private:
    template<typename T, typename Outcome>
    static QCoro::Task<> drive(std::function<QCoro::Task<T>()> job, Completer<std::shared_ptr<Outcome>> done)
    {
        auto outcome = std::make_shared<Outcome>();
        try {
            auto running = job();
            if constexpr (std::is_void_v<T>) {
                co_await std::move(running);
                outcome->value = true;
            } else {
                T value = co_await std::move(running);
                outcome->value = std::move(value);
            }
        } catch (...) {
            outcome->error = std::current_exception();
        }
        // The completer belongs to the UI thread: it is completed there.
        QMetaObject::invokeMethod(
            qApp, [done, outcome]() mutable { done.complete(outcome); }, Qt::QueuedConnection);
    }
};
