/*
 * Loads notices page by page through NoticeManageModel and keeps them in one list. Requests read
 * _page and _kinds when they start; _filterSerial marks which filter they belong to. A toggle
 * raises the serial, goes back to page 1 and fetches again.
 */
#include "notice_info_view_vm.h"

#include "model/user_centre/notice_manage_model.h"
#include "tool/event/scheduler.h"
#include "tool/tasks/detach_logged.h"

#include <QPointer>

NoticeInfoViewVm::NoticeInfoViewVm(QObject *parent)
    : NoticeInfoViewVm(Scheduler::system(), parent)
{ }

NoticeInfoViewVm::NoticeInfoViewVm(Scheduler &scheduler, QObject *parent)
    : BaseViewModel(false, parent)
    , _scheduler(scheduler)
{ }

QList<BaseModel *> NoticeInfoViewVm::createModels()
{
    return {new NoticeManageModel(_scheduler)};
}

void NoticeInfoViewVm::initState()
{
    BaseViewModel::initState();
    detachLogged(getNoticeList(), QStringLiteral("NoticeInfoViewVm.getNoticeList"));
}

QCoro::Task<> NoticeInfoViewVm::getNoticeList()
{
    QPointer<NoticeInfoViewVm> self(this);
    // Taken before the wait: a request started under serial 0 is dropped if a toggle has made it 1
    // by the time the answer comes.
    const quint64 serial = _filterSerial;
    auto fetching = model<NoticeManageModel>()->getNoticeList(_page, _kinds);
    std::optional<NoticeListDto> list = co_await std::move(fetching);
    if (!self || !list || serial != _filterSerial)
        co_return;
    _noticeList = std::move(list->data);
    _hasNext = list->next;
    emit changed();
}

QCoro::Task<bool> NoticeInfoViewVm::loadMoreNoticeList()
{
    QPointer<NoticeInfoViewVm> self(this);
    const quint64 serial = _filterSerial;
    _page += 1;
    // Kept apart from _page, which a reset can change during the wait. If page 2 fails after a
    // reset to 1, the numbers differ and _page isn't lowered to 0.
    const qint64 page = _page;
    auto fetching = model<NoticeManageModel>()->getNoticeList(page, _kinds);
    std::optional<NoticeListDto> list = co_await std::move(fetching);
    if (!self || serial != _filterSerial)
        co_return false;
    if (!list) {
        // The failure has been shown; the page is asked again by the next load (not skipped), unless a
        // refresh started the list over meanwhile.
        if (_page == page)
            _page -= 1;
        co_return false;
    }
    for (NoticeListDto::Data &notice : list->data)
        _noticeList.push_back(std::move(notice));
    _hasNext = list->next;
    emit changed();
    co_return true;
}

void NoticeInfoViewVm::reset()
{
    // The notices themselves stay, so the old list remains visible until a new first page replaces
    // it.
    _page = 1;
    _hasNext = false;
}

QCoro::Task<> NoticeInfoViewVm::toggleFilter()
{
    if (_kinds.isEmpty())
        _kinds = {NoticeType::activity};
    else
        _kinds.clear();
    // Must come before getNoticeList(), which copies the serial; raised later, it would discard
    // the new request's own answer.
    ++_filterSerial;
    reset();
    emit changed();
    auto fetching = getNoticeList();
    co_await std::move(fetching);
}
