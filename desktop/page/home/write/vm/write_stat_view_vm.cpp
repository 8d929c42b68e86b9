#include "write_stat_view_vm.h"

#include "module/sync/manager/doc_status_monitor.h"
#include "module/write/app_write_words_env.h"
#include "module/write/write_data_manager.h"
#include "tool/tasks/detach_logged.h"

#include <QPointer>

namespace {

// Write records (typing-record documents).
constexpr int writeRecordType = 21;

QCoro::Task<qint64> recordedToday()
{
    auto reading = writeDataManager().getTodayRecord();
    const WriteStatToday today = co_await std::move(reading);
    co_return today.word;
}

} // namespace

WriteStatViewVm::WriteStatViewVm(std::function<int()> typedWords, TodayWords todayWords, QObject *parent)
    : BaseViewModel(false, parent)
    , _typedWords(std::move(typedWords))
    , _todayWords(todayWords ? std::move(todayWords) : TodayWords(&recordedToday))
{ }

WriteStatViewVm::~WriteStatViewVm() = default;

void WriteStatViewVm::initState()
{
    BaseViewModel::initState();
    _monitor = DocStatusMonitor::alwaysVisible([this] { refresh(); }, {DocType {writeRecordType, -1, false}});
    _monitor->shot();
}

void WriteStatViewVm::dispose()
{
    if (_monitor)
        _monitor->dispose();
    _monitor.reset();
    BaseViewModel::dispose();
}

void WriteStatViewVm::refresh()
{
    detachLogged(reload(), QStringLiteral("WriteStatViewVm.refresh"));
}

QCoro::Task<void> WriteStatViewVm::reload()
{
    const quint64 id = ++_loadId;
    QPointer<WriteStatViewVm> self(this);
    auto reading = _todayWords();
    const qint64 today = co_await std::move(reading);
    if (!self || id != _loadId)
        co_return;
    // The typed words are counted once: those already filed are taken out of the record.
    _recorded = today - (_typedWords ? _typedWords() : 0);
    emit recordedChanged();
}

std::optional<qint64> WriteStatViewVm::words() const
{
    if (!_recorded)
        return std::nullopt;
    return *_recorded + (_typedWords ? _typedWords() : 0);
}
