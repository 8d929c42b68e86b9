/*
 * Turns each writer operation into one awaited POST-style call on the shared ApiService, passing
 * the caller's cancel token along. Most results are parsed by callObject straight into a DTO,
 * while operations without a result use callVoid. Signed operations attach a pair of endpoint
 * extras made by signedExtras from a short code and the matching constant in the root's setup. The
 * root also provides the account whose level goes into a proof-reading commit.
 */
#include "data/api/writer_api.h"

#include "data/api/base_api_wrapper.h"

using namespace JsonFields;

WriterApi::WriterApi(BaseApiWrapper &root, ApiService &service)
    : _root(root)
    , _service(service)
{ }

// Code and constant must belong together: "rc" goes with signRc, "sr" with signSr and "cc" with
// signCc. The same two keys are used by SyncApi::commit.
Json WriterApi::signedExtras(const char *field, const QString &constant) const
{
    return {{"sign1", field}, {"sign2", toStd(constant)}};
}

QCoro::Task<WriteRoomConfigDto> WriterApi::roomConfig(ApiCancelToken *cancel)
{
    co_return co_await _service.callObject<WriteRoomConfigDto>(
        ApiService::endpoint("/room/config"), std::nullopt, cancel);
}

QCoro::Task<WriteRoomInfoDto> WriterApi::roomCreate(
    const LockMode &mode, qint64 target, ApiCancelToken *cancel)
{
    // The lock mode comes in by reference, so its value is copied into the body before the
    // coroutine can suspend; nothing after the co_await touches it.
    Json body = {{"lockMode", mode.lockMode()}, {"lockTarget", target}};
    co_return co_await _service.callObject<WriteRoomInfoDto>(
        ApiService::endpoint("/room/create"), std::move(body), cancel);
}

QCoro::Task<WriteRoomInfoDto> WriterApi::roomCurrent(ApiCancelToken *cancel)
{
    co_return co_await _service.callObject<WriteRoomInfoDto>(
        ApiService::endpoint("/room/current"), std::nullopt, cancel);
}

QCoro::Task<> WriterApi::roomFinish(QString roomNo, qint64 status, ApiCancelToken *cancel)
{
    // The status is sent as given, without a range check here.
    Json body = {{"roomNo", toStd(roomNo)}, {"status", status}};
    co_await _service.callVoid(ApiService::endpoint("/room/finish", signedExtras("rc", _root.setup().signRc)),
        std::move(body), cancel);
}

QCoro::Task<> WriterApi::roomRescue(QString roomNo, ApiCancelToken *cancel)
{
    Json body = {{"roomNo", toStd(roomNo)}};
    co_await _service.callVoid(ApiService::endpoint("/room/rescue", signedExtras("rc", _root.setup().signRc)),
        std::move(body), cancel);
}

QCoro::Task<> WriterApi::statReport(Json stat, ApiCancelToken *cancel)
{
    co_await _service.callVoid(ApiService::endpoint("/stat/report", signedExtras("sr", _root.setup().signSr)),
        std::move(stat), cancel);
}

QCoro::Task<CorrectConfigDto> WriterApi::correctConfig(ApiCancelToken *cancel)
{
    // Empty headers, named only because the cancel token comes after them in the argument list.
    ApiHeaders none;
    auto response = co_await _service.post(
        ApiService::endpoint("/correct/config"), std::nullopt, std::move(none), cancel);
    // The DTO is built by hand from the single integer "ling", which is read as a required field.
    co_return _root.transform<CorrectConfigDto>(
        response, [](const Json &data) { return CorrectConfigDto {requiredInt(data, "ling")}; });
}

QCoro::Task<CorrectCommitDto> WriterApi::correctCommit(QString text, qint64 costLing, ApiCancelToken *cancel)
{
    // The account is read before the call suspends, so the level is the one held when the commit
    // was made. Without an account the level is sent as 1; unlike SyncApi::commitBody, level 1
    // goes out as a number here, not as null.
    ApiAccount *account = _root.account();
    Json body
        = {{"text", toStd(text)}, {"costLing", costLing}, {"vipType", account ? account->vipType() : 1}};
    co_return co_await _service.callObject<CorrectCommitDto>(
        ApiService::endpoint("/correct/commit", signedExtras("cc", _root.setup().signCc)), std::move(body),
        cancel);
}

QCoro::Task<CorrectAcquireDto> WriterApi::correctAcquire(QString ticket, ApiCancelToken *cancel)
{
    Json body = {{"ticket", toStd(ticket)}};
    co_return co_await _service.callObject<CorrectAcquireDto>(
        ApiService::endpoint("/correct/acquire"), std::move(body), cancel);
}

QCoro::Task<> WriterApi::correctCancel(QString ticket, ApiCancelToken *cancel)
{
    Json body = {{"ticket", toStd(ticket)}};
    co_await _service.callVoid(ApiService::endpoint("/correct/cancel"), std::move(body), cancel);
}
