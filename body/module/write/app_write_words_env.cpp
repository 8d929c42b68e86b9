/*
 * Answers the typing records' questions by forwarding each to a program-wide service, a stored
 * pointer or a hook, and provides the lazily made instances. setWriteRecords must come before
 * writeRecords, which throws while the pointer is null.
 */
#include "module/write/app_write_words_env.h"

#include "module/account/master.h"
#include "module/write/write_data_manager.h"
#include "tool/device/devices.h"
#include "tool/event/scheduler.h"
#include "tool/time/app_clock.h"
#include "util/app_exception.h"
#include "util/global_slate.h"

namespace {

[[noreturn]] void notReady()
{
    throw AppException(QStringLiteral("同步服务尚未就绪"));
}

} // namespace

QString AppWriteWordsEnv::deviceId() const
{
    return Devices::get().deviceId();
}

qint64 AppWriteWordsEnv::uid() const
{
    return Master::uid();
}

WriteRecordManager &AppWriteWordsEnv::writeRecords()
{
    if (!_records)
        notReady();
    return *_records;
}

QCoro::Task<QString> AppWriteWordsEnv::createEditableAttrFile(QString file)
{
    // Awaiting here instead of returning the hook's task keeps this frame, and file in it, alive
    // until the hook is done.
    co_return co_await _hooks.createEditableAttrFile(file);
}

QCoro::Task<qint64> AppWriteWordsEnv::countBooks()
{
    co_return co_await _hooks.countBooks();
}

void AppWriteWordsEnv::onWordsInput(int alter, qint64 credit)
{
    _hooks.onWordsInput(alter, credit);
}

const AppClock &AppWriteWordsEnv::clock() const
{
    return *AppClock::system();
}

Scheduler &AppWriteWordsEnv::scheduler()
{
    return Scheduler::system();
}

AppWriteWordsEnv &appWriteWordsEnv()
{
    static GlobalSlate::Lazy<AppWriteWordsEnv> env("appWriteWordsEnv()");
    return env.get();
}

WriteDataManager &writeDataManager()
{
    static GlobalSlate::Lazy<WriteDataManager> manager("writeDataManager()");
    // The argument is evaluated first, so the environment exists before the manager that is built
    // on it.
    return manager.get(appWriteWordsEnv());
}
