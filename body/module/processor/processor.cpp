/*
 * Keeps the single ProcessUi in a function-local slot and forwards the start-up steps to it. The
 * order is buildProcessUi(), init(), launch(), and shutdown() at the end; ui() throws while the
 * slot is empty.
 */
#include "module/processor/processor.h"

#include "util/app_exception.h"
#include "util/global_slate.h"

#include <memory>

namespace {

std::unique_ptr<ProcessUi> &uiSlot()
{
    static std::unique_ptr<ProcessUi> slot;
    // Stops the worker.
    static const GlobalSlate::Member joined("Processor.ui", [] { slot.reset(); });
    return slot;
}

} // namespace

QCoro::Task<> Processor::buildProcessUi(ProcessWork::Setup workSetup)
{
    if (uiSlot())
        throw AppException(QStringLiteral("processUi只能创建一个"));
    // The slot is filled before start() is awaited, so ui() already works during the start, and a
    // second build is refused from here on.
    uiSlot() = std::make_unique<ProcessUi>(std::move(workSetup));
    auto starting = uiSlot()->start();
    co_await std::move(starting);
}

QCoro::Task<> Processor::init(ProcessUi::UiConfig config)
{
    ProcessUi &process = ui();
    auto running = process.run(std::move(config));
    co_await std::move(running);
}

QCoro::Task<> Processor::launch(std::function<void()> onStarted)
{
    ProcessUi &process = ui();
    auto starting = process.startup(std::move(onStarted));
    co_await std::move(starting);
}

void Processor::shutdown()
{
    // Emptying the slot first makes hasUi() false while stop() runs, and a second shutdown() does
    // nothing.
    std::unique_ptr<ProcessUi> process = std::move(uiSlot());
    if (process)
        process->stop();
}

bool Processor::hasUi()
{
    return uiSlot() != nullptr;
}

ProcessUi &Processor::ui()
{
    if (!uiSlot())
        throw AppException(QStringLiteral("工作线程尚未启动"));
    return *uiSlot();
}

ProcessWork &Processor::work()
{
    ProcessWork *work = ProcessWork::current();
    if (!work)
        throw AppException(QStringLiteral("当前线程不是工作线程"));
    return *work;
}
