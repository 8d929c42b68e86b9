#include "data/api/spelling_api.h"

#include "data/api/base_api_wrapper.h"

using namespace JsonFields;

namespace {

ApiEndpoint endpointAt(const char *path, Json extras = Json::object())
{
    return {QString::fromLatin1(path), std::move(extras), false};
}

} // namespace

SpellingApi::SpellingApi(BaseApiWrapper &root, ApiService &service)
    : _root(root)
    , _service(service)
{ }

template<typename T>
QCoro::Task<T> SpellingApi::callObject(ApiEndpoint endpoint, std::optional<Json> body, ApiCancelToken *cancel)
{
    auto response = co_await _service.post(endpoint, std::move(body), {}, cancel);
    co_return _root.transform<T>(response, [](const Json &data) { return T::fromJson(data); });
}

QCoro::Task<SpellingRuleDto> SpellingApi::getSpellingRule(ApiCancelToken *cancel)
{
    Json extras = Json::object();
    extras["ignoreToken"] = true;
    co_return co_await callObject<SpellingRuleDto>(
        endpointAt("/rule", std::move(extras)), std::nullopt, cancel);
}

QCoro::Task<SpellingSettingDto> SpellingApi::getSetting(ApiCancelToken *cancel)
{
    auto response = co_await _service.post(endpointAt("/lobby/setting"), std::nullopt, {}, cancel);
    co_return _root.transform<SpellingSettingDto>(
        response, [](const Json &data) { return SpellingSettingDto {requiredFlag(data, "autoLeave")}; });
}

QCoro::Task<> SpellingApi::modifyProfile(QStringList targets, Json values, ApiCancelToken *cancel)
{
    Json body = {{"targets", textList(targets)}, {"values", std::move(values)}};
    auto response = co_await _service.post(endpointAt("/lobby/setting/modify"), std::move(body), {}, cancel);
    _root.transformVoid(response);
}

QCoro::Task<SpellingWelcomeDto> SpellingApi::welcome(ApiCancelToken *cancel)
{
    co_return co_await callObject<SpellingWelcomeDto>(endpointAt("/lobby/welcome"), std::nullopt, cancel);
}

QCoro::Task<SpellingRoomListDto> SpellingApi::getRooms(qint64 page, ApiCancelToken *cancel)
{
    Json body = {{"page", page}};
    co_return co_await callObject<SpellingRoomListDto>(endpointAt("/lobby/rooms"), std::move(body), cancel);
}

QCoro::Task<SpellingRoomDto> SpellingApi::searchRoom(qint64 roomNo, ApiCancelToken *cancel)
{
    Json body = {{"roomNo", roomNo}};
    co_return co_await callObject<SpellingRoomDto>(endpointAt("/lobby/search"), std::move(body), cancel);
}

QCoro::Task<SpellingInRoomDto> SpellingApi::createRoom(qint64 play, qint64 condition, qint64 maxPlayer,
    std::optional<QString> password, std::optional<qint64> timing, bool repeat, std::optional<QString> name,
    std::optional<QString> intro, ApiCancelToken *cancel)
{
    Json body = {{"play", play}, {"condition", std::to_string(condition)}, {"maxPlayer", maxPlayer},
        {"audience", nullptr}, {"password", text(password)}, {"timing", integer(timing)}, {"repeat", repeat},
        {"name", text(name)}, {"intro", text(intro)}};
    co_return co_await callObject<SpellingInRoomDto>(endpointAt("/room/create"), std::move(body), cancel);
}

QCoro::Task<SpellingInRoomDto> SpellingApi::entryRoom(
    qint64 roomNo, std::optional<QString> password, ApiCancelToken *cancel)
{
    Json body = {{"roomNo", roomNo}, {"password", text(password)}};
    co_return co_await callObject<SpellingInRoomDto>(endpointAt("/room/entry"), std::move(body), cancel);
}

QCoro::Task<SpellingRecordDto> SpellingApi::getRecords(qint64 page, ApiCancelToken *cancel)
{
    Json body = {{"page", page}};
    co_return co_await callObject<SpellingRecordDto>(endpointAt("/record/list"), std::move(body), cancel);
}

QCoro::Task<PlayerInfo> SpellingApi::getPlayerInfo(qint64 uid, ApiCancelToken *cancel)
{
    Json body = {{"uid", uid}};
    co_return co_await callObject<PlayerInfo>(endpointAt("/player/user"), std::move(body), cancel);
}

QCoro::Task<std::vector<PlayerInfo>> SpellingApi::getPlayerInfos(
    const std::vector<qint64> &uids, ApiCancelToken *cancel)
{
    QStringList ids;
    for (qint64 uid : uids)
        ids << QString::number(uid);
    Json body = {{"uids", toStd(ids.join(QLatin1Char(',')))}};
    auto response = co_await _service.postList(endpointAt("/player/users"), std::move(body), {}, cancel);
    co_return _root.transformObjects<PlayerInfo>(
        response, [](const Json &data) { return PlayerInfo::fromJson(data); });
}
