/*
 * Sends the user centre calls through the same service and endpoint table as the account calls.
 * Typed answers come from callObject and callObjects. The two calls whose answer stays plain JSON
 * use post instead and unpack the envelope through the root wrapper, which applies the same
 * failure rules as its other transforms. Loading a page of notices also emits a signal, the one
 * effect here beyond the request itself.
 */
#include "data/api/app_api.h"
#include "data/api/app_api_calls.h"

using namespace JsonFields;

QCoro::Task<UserInfoDto> AppApi::getUserInfo(int section, ApiCancelToken *cancel)
{
    Json body = {{"section", section}};
    co_return co_await _service.callObject<UserInfoDto>(AppEndpoints::userInfo(), std::move(body), cancel);
}

QCoro::Task<> AppApi::modifyProfile(QStringList targets, Json values, ApiCancelToken *cancel)
{
    // The caller's JSON goes out unchanged under values, next to the array of targets, so its
    // shape is the caller's duty.
    Json body = {{"targets", textList(targets)}, {"values", std::move(values)}};
    co_await _service.callVoid(AppEndpoints::modifyProfile(), std::move(body), cancel);
}

QCoro::Task<NoticeListDto> AppApi::getNoticeList(qint64 page, QString type, ApiCancelToken *cancel)
{
    // The kinds arrive already joined: page 2 of two kinds is sent as {"page": 2, "type":
    // "system;activity"}.
    Json body = {{"page", page}, {"type", toStd(type)}};
    NoticeListDto result
        = co_await _service.callObject<NoticeListDto>(AppEndpoints::noticeList(), std::move(body), cancel);
    // Reached only when the page was fetched and read, since a failure throws out of the await
    // above and leaves the unread count alone. Directly connected slots run before the caller gets
    // the result.
    emit noticeListLoaded();
    co_return result;
}

QCoro::Task<std::vector<NoticeBoardDto>> AppApi::getNoticeBoard(ApiCancelToken *cancel)
{
    co_return co_await _service.callObjects<NoticeBoardDto>(
        AppEndpoints::noticeBoard(), Json::object(), cancel);
}

QCoro::Task<Json> AppApi::noticeProfile(ApiCancelToken *cancel)
{
    // post takes the headers before the cancel token, the other way round from callVoid, so an
    // empty map has to be passed.
    ApiHeaders none;
    auto response
        = co_await _service.post(AppEndpoints::noticeProfile(), Json::object(), std::move(none), cancel);
    // The lambda returns a copy of the data, because the response ends with this coroutine. Any
    // JSON is accepted except null, which fails with ApiError.
    co_return _root.transform<Json>(response, [](const Json &data) { return data; });
}

QCoro::Task<TaskDto> AppApi::getTaskList(ApiCancelToken *cancel)
{
    co_return co_await _service.callObject<TaskDto>(AppEndpoints::taskList(), Json::object(), cancel);
}

QCoro::Task<LingChangeDto> AppApi::submitTask(QString id, qint64 seq, qint64 type, ApiCancelToken *cancel)
{
    Json body = {{"id", toStd(id)}, {"seq", seq}, {"type", type}};
    co_return co_await _service.callObject<LingChangeDto>(
        AppEndpoints::submitTask(), std::move(body), cancel);
}

QCoro::Task<std::vector<GoodsDto>> AppApi::getGoodsList(ApiCancelToken *cancel)
{
    co_return co_await _service.callObjects<GoodsDto>(AppEndpoints::goodsList(), Json::object(), cancel);
}

QCoro::Task<GoodsInfoDto> AppApi::getGoodsInfo(QString id, ApiCancelToken *cancel)
{
    Json body = {{"id", toStd(id)}};
    co_return co_await _service.callObject<GoodsInfoDto>(AppEndpoints::goodsInfo(), std::move(body), cancel);
}

QCoro::Task<Json> AppApi::exchangeGoods(QString id, qint64 count, ApiCancelToken *cancel)
{
    Json body = {{"id", toStd(id)}, {"count", count}};
    ApiHeaders none;
    auto response
        = co_await _service.post(AppEndpoints::exchangeGoods(), std::move(body), std::move(none), cancel);
    // As in noticeProfile, an answer with null data fails here even when its envelope reports
    // success.
    co_return _root.transform<Json>(response, [](const Json &data) { return data; });
}

QCoro::Task<std::vector<DeviceInfoDto>> AppApi::getDeviceList(ApiCancelToken *cancel)
{
    co_return co_await _service.callObjects<DeviceInfoDto>(
        AppEndpoints::deviceList(), Json::object(), cancel);
}

QCoro::Task<> AppApi::deleteDevice(QString id, ApiCancelToken *cancel)
{
    Json body = {{"id", toStd(id)}};
    co_await _service.callVoid(AppEndpoints::deleteDevice(), std::move(body), cancel);
}

QCoro::Task<> AppApi::modifyDeviceName(QString id, QString name, ApiCancelToken *cancel)
{
    Json body = {{"id", toStd(id)}, {"name", toStd(name)}};
    co_await _service.callVoid(AppEndpoints::renameDevice(), std::move(body), cancel);
}

QCoro::Task<UploadTokenDto> AppApi::getUploadToken(qint64 type, QString filename, ApiCancelToken *cancel)
{
    Json body = {{"type", type}, {"filename", toStd(filename)}};
    co_return co_await _service.callObject<UploadTokenDto>(
        AppEndpoints::uploadToken(), std::move(body), cancel);
}

QCoro::Task<> AppApi::submitReport(
    qint64 userId, QString option, QString content, QString image, qint64 roomNo, ApiCancelToken *cancel)
{
    // The scene is fixed, so a report about anything else would need a new parameter.
    Json body = {{"userId", userId}, {"scene", "spelling"}, {"option", toStd(option)},
        {"content", toStd(content)}, {"image", toStd(image)}, {"roomNo", roomNo}};
    co_await _service.callVoid(AppEndpoints::submitReport(), std::move(body), cancel);
}

QCoro::Task<CheckUpdateInfoDto> AppApi::checkUpdate(bool lifecycle, ApiCancelToken *cancel)
{
    // The flag only picks the endpoint's extras; the body is empty either way.
    co_return co_await _service.callObject<CheckUpdateInfoDto>(
        AppEndpoints::checkUpdate(lifecycle), Json::object(), cancel);
}

QCoro::Task<std::vector<AnswerQuestion>> AppApi::helpIssues(HelpIssue issue, ApiCancelToken *cancel)
{
    // The enum value travels as the text that helpIssueName gives, so a new HelpIssue needs a name
    // there.
    Json body = {{"section", toStd(helpIssueName(issue))}};
    co_return co_await _service.callObjects<AnswerQuestion>(
        AppEndpoints::helpIssues(), std::move(body), cancel);
}
