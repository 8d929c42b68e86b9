/*
 * Turns each word-race call into one post: a method builds the JSON body, names the endpoint and
 * lets ApiService send it and convert the answer to the result type. Calls without parameters send
 * no body. Only getSetting posts and converts in two steps, through the wrapper. Nothing is caught
 * here, so exceptions reach the awaiting caller, and the cancel token is passed on with each call.
 */
#include "data/api/spelling_api.h"

#include "data/api/base_api_wrapper.h"

using namespace JsonFields;

// Only references are kept, so both objects must outlive this one and its running calls.
SpellingApi::SpellingApi(BaseApiWrapper &root, ApiService &service)
    : _root(root)
    , _service(service)
{ }

QCoro::Task<SpellingRuleDto> SpellingApi::getSpellingRule(ApiCancelToken *cancel)
{
    Json extras = Json::object();
    // TokenInterceptor lets a request with this mark pass before its login check, so the rules can
    // be read without an account.
    extras["ignoreToken"] = true;
    co_return co_await _service.callObject<SpellingRuleDto>(
        ApiService::endpoint("/rule", std::move(extras)), std::nullopt, cancel);
}

QCoro::Task<SpellingSettingDto> SpellingApi::getSetting(ApiCancelToken *cancel)
{
    ApiHeaders none;
    auto response = co_await _service.post(
        ApiService::endpoint("/lobby/setting"), std::nullopt, std::move(none), cancel);
    // The result is built from a single flag of the data by the lambda, where the other calls name
    // only the result type.
    co_return _root.transform<SpellingSettingDto>(
        response, [](const Json &data) { return SpellingSettingDto {requiredFlag(data, "autoLeave")}; });
}

QCoro::Task<> SpellingApi::modifyProfile(QStringList targets, Json values, ApiCancelToken *cancel)
{
    // Both lists are sent as given and matched by position, so the caller must keep them equal in
    // length and order.
    Json body = {{"targets", textList(targets)}, {"values", std::move(values)}};
    co_await _service.callVoid(ApiService::endpoint("/lobby/setting/modify"), std::move(body), cancel);
}

QCoro::Task<SpellingWelcomeDto> SpellingApi::welcome(ApiCancelToken *cancel)
{
    co_return co_await _service.callObject<SpellingWelcomeDto>(
        ApiService::endpoint("/lobby/welcome"), std::nullopt, cancel);
}

QCoro::Task<SpellingRoomListDto> SpellingApi::getRooms(qint64 page, ApiCancelToken *cancel)
{
    Json body = {{"page", page}};
    co_return co_await _service.callObject<SpellingRoomListDto>(
        ApiService::endpoint("/lobby/rooms"), std::move(body), cancel);
}

QCoro::Task<SpellingRoomDto> SpellingApi::searchRoom(qint64 roomNo, ApiCancelToken *cancel)
{
    Json body = {{"roomNo", roomNo}};
    co_return co_await _service.callObject<SpellingRoomDto>(
        ApiService::endpoint("/lobby/search"), std::move(body), cancel);
}

QCoro::Task<SpellingInRoomDto> SpellingApi::createRoom(qint64 play, qint64 condition, qint64 maxPlayer,
    std::optional<QString> password, std::optional<qint64> timing, bool repeat, std::optional<QString> name,
    std::optional<QString> intro, ApiCancelToken *cancel)
{
    // The condition goes out as text while maxPlayer stays a number: 10 and 4 become "10" and 4.
    // The audience key is sent as null, as no parameter supplies it.
    Json body = {{"play", play}, {"condition", std::to_string(condition)}, {"maxPlayer", maxPlayer},
        {"audience", nullptr}, {"password", text(password)}, {"timing", integer(timing)}, {"repeat", repeat},
        {"name", text(name)}, {"intro", text(intro)}};
    co_return co_await _service.callObject<SpellingInRoomDto>(
        ApiService::endpoint("/room/create"), std::move(body), cancel);
}

QCoro::Task<SpellingInRoomDto> SpellingApi::entryRoom(
    qint64 roomNo, std::optional<QString> password, ApiCancelToken *cancel)
{
    // The password goes through the same conversion as in createRoom, so both calls send it in the
    // same form.
    Json body = {{"roomNo", roomNo}, {"password", text(password)}};
    co_return co_await _service.callObject<SpellingInRoomDto>(
        ApiService::endpoint("/room/entry"), std::move(body), cancel);
}

QCoro::Task<SpellingRecordDto> SpellingApi::getRecords(qint64 page, ApiCancelToken *cancel)
{
    Json body = {{"page", page}};
    co_return co_await _service.callObject<SpellingRecordDto>(
        ApiService::endpoint("/record/list"), std::move(body), cancel);
}

QCoro::Task<PlayerInfo> SpellingApi::getPlayerInfo(qint64 uid, ApiCancelToken *cancel)
{
    Json body = {{"uid", uid}};
    co_return co_await _service.callObject<PlayerInfo>(
        ApiService::endpoint("/player/user"), std::move(body), cancel);
}

QCoro::Task<std::vector<PlayerInfo>> SpellingApi::getPlayerInfos(
    const std::vector<qint64> &uids, ApiCancelToken *cancel)
{
    // The ids travel as one comma-separated string, not as a JSON array: 3 and 15 become "3,15".
    // Order and duplicates are kept, and an empty list is still sent, as an empty string. uids is
    // a reference, and it is read completely before the first co_await, so it is not needed after
    // the call suspends.
    QStringList ids;
    for (qint64 uid : uids)
        ids << QString::number(uid);
    Json body = {{"uids", toStd(ids.join(QLatin1Char(',')))}};
    co_return co_await _service.callObjects<PlayerInfo>(
        ApiService::endpoint("/player/users"), std::move(body), cancel);
}
