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

WriteStatViewVm::WriteStatViewVm(std::function<int()> unrecordedWords, TodayWords todayWords, QObject *parent)
    : BaseViewModel(false, parent)
    , _unrecordedWords(std::move(unrecordedWords))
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
    // The typed words are counted once: the record holds those already committed, the rest are added
    // as they are shown. A page made again (a setting changed) reads the same figure.
    _recorded = today;
    emit recordedChanged();
}

std::optional<qint64> WriteStatViewVm::words() const
{
    if (!_recorded)
        return std::nullopt;
    return *_recorded + (_unrecordedWords ? _unrecordedWords() : 0);
}
