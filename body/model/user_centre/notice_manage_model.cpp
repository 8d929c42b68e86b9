/*
 * Fetches one page of notices through the view model's error handling and, once a page has
 * arrived, resets the notice centre.
 */
#include "model/user_centre/notice_manage_model.h"

#include "data/api/app_api.h"
#include "module/notice/notice_center.h"
#include "page/base_view_model.h"

#include <QStringList>

namespace {

QCoro::Task<NoticeListDto> listNotices(AppApi &app, Scheduler &scheduler, qint64 page, QString type)
{
    // A local of this coroutine, so it outlives the awaited request that holds its token.
    AnswerLimit limit(scheduler);
    co_return co_await app.getNoticeList(page, type, limit.token());
}

} // namespace

QString NoticeManageModel::kindText(const QList<NoticeType> &kinds)
{
    QStringList words;
    for (NoticeType kind : kinds)
        words << name(kind);
    return words.join(QLatin1Char(';'));
}

QCoro::Task<std::optional<NoticeListDto>> NoticeManageModel::getNoticeList(
    qint64 page, QList<NoticeType> kinds)
{
    const QString type = kindText(kinds);
    auto call = [this, page, type] { return listNotices(app(), scheduler(), page, type); };
    auto catching = owner().catchErrorData(std::move(call));
    std::optional<NoticeListDto> list = co_await std::move(catching);
    // An empty optional means the fetch failed; the notice centre then keeps its state.
    if (list)
        NoticeCenter::instance().clean();
    co_return list;
}
