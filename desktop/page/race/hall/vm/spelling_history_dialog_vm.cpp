/*
 * Loads finished races page by page into one list and formats their fields for display.
 * refreshRecords() rewinds to the first page and loadRecords() fetches the next one, with _loading
 * preventing overlap. _loadState follows each step for the list's footer, and recordsChanged
 * announces both the start and the end of a load.
 */
#include "desktop/page/race/hall/vm/spelling_history_dialog_vm.h"

#include "data/api/api_wrapper.h"
#include "data/api/spelling_api.h"
#include "desktop/page/race/hall/vm/spelling_page_answer.h"
#include "module/spelling/spelling_rule.h"
#include "tool/tasks/detach_logged.h"
#include "tool/time/app_clock.h"

#include <QDateTime>
#include <QPointer>

SpellingHistoryDialogVm::SpellingHistoryDialogVm(SpellingApi *api, const AppClock *clock, QObject *parent)
    : BaseViewModel(false, parent)
    , _api(api)
    , _clock(clock ? clock : AppClock::system())
{ }

SpellingApi &SpellingHistoryDialogVm::api() const
{
    return _api ? *_api : ::api().spelling();
}

void SpellingHistoryDialogVm::initState()
{
    BaseViewModel::initState();
    detachLogged(refreshRecords(), QStringLiteral("SpellingHistoryDialogVm.refreshRecords"));
}

QCoro::Task<> SpellingHistoryDialogVm::refreshRecords()
{
    // A refresh during a load is dropped, not queued.
    if (_loading)
        co_return;
    _page = 0;
    // Must be cleared here, or loadRecords() would return at once after a list that had reached
    // its end.
    _noMore = false;
    auto loading = loadRecords();
    co_await std::move(loading);
}

QCoro::Task<> SpellingHistoryDialogVm::loadRecords()
{
    // At the end of the list no request is made; listeners are still told, so the footer can
    // settle.
    if (_noMore) {
        _loadState = LoadState::noMore;
        emit recordsChanged();
        co_return;
    }
    if (_loading)
        co_return;
    _loading = true;
    _loadState = LoadState::loading;
    emit recordsChanged();
    QPointer<SpellingHistoryDialogVm> self(this);
    SpellingApi *service = &api();
    auto asking = SpellingPageAnswer<SpellingRecordDto>::next(
        _page, [service](qint64 page) { return service->getRecords(page); });
    auto [page, answer, error] = co_await std::move(asking);
    // The dialog was closed during the request; no member may be touched.
    if (!self)
        co_return;
    if (answer) {
        _page = page;
        _noMore = !answer->next;
        _loadState = _noMore ? LoadState::noMore : LoadState::ready;
        // Old records stay visible until page 1 has arrived, and remain if it fails.
        if (page == 1)
            _records.clear();
        // Pages are appended as they come, without a check for duplicates.
        _records.insert(_records.end(), answer->data.begin(), answer->data.end());
    } else {
        // The page number stays: the next load asks for the same page again.
        _loadState = LoadState::failed;
        showFail(errorText(error));
    }
    // Reset before the signal, so a listener can start the next load directly.
    _loading = false;
    emit recordsChanged();
}

QString SpellingHistoryDialogVm::badgeText(const SpellingRecordData &record)
{
    // Victory is tested first and wins over a waiver; a record with neither counts as completed.
    if (record.victory)
        return QStringLiteral("胜");
    if (record.waiver)
        return QStringLiteral("弃");
    return QStringLiteral("完");
}

QString SpellingHistoryDialogVm::playText(const SpellingRecordData &record)
{
    return record.play == 1 ? QStringLiteral("字数赛") : QStringLiteral("时间赛");
}

QString SpellingHistoryDialogVm::wordsText(const SpellingRecordData &record)
{
    return QString::number(record.words) + QStringLiteral("字/")
        + SpellingCondition::displayString(record.play, record.condition);
}

// Compares calendar years, not elapsed time: on January 1 a race from the day before already shows
// its year.
QString SpellingHistoryDialogVm::timeText(qint64 startAtSeconds) const
{
    const QDateTime at = QDateTime::fromSecsSinceEpoch(startAtSeconds);
    const bool thisYear = at.date().year() == _clock->localNow().date().year();
    return at.toString(thisYear ? QStringLiteral("MM-dd HH:mm") : QStringLiteral("yyyy-MM-dd HH:mm"));
}
