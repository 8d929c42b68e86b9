/*
 * Each call builds an endpoint and, where it has one, a JSON body, hands them to the shared
 * ApiService and suspends until the answer arrives. Answers with content then go through the root
 * wrapper, which runs a parsing callback on them; running and discard yield nothing and skip that
 * step. The object holds two references and no state of its own, so both targets must outlive it
 * and its pending calls.
 */
#include "data/api/sync_api.h"

#include "data/api/base_api_wrapper.h"

SyncApi::SyncApi(BaseApiWrapper &root, ApiService &service)
    : _root(root)
    , _service(service)
{ }

QCoro::Task<TokenResult> SyncApi::token(TokenParam param)
{
    auto posting = _service.post(ApiService::endpoint("/sync/token"), param.toJson());
    auto response = co_await std::move(posting);
    co_return _root.transform<TokenResult>(response, [](const Json &data) {
        const auto it = data.find("credential");
        // A credential that is absent, null or a number fails the call; an empty string still
        // passes.
        if (it == data.end() || !it->is_string())
            throw DtoParseError(QStringLiteral("缺少存储凭证"));
        return TokenResult {QString::fromStdString(it->get<std::string>())};
    });
}

QCoro::Task<CheckoutResult> SyncApi::checkout(CheckoutParam param)
{
    ApiEndpoint endpoint = ApiService::endpoint("/sync/checkout");
    // Must be set before the endpoint is moved away; the answer is then decoded from its bytes,
    // not from JSON.
    endpoint.rawBytes = true;
    auto posting = _service.postBytes(std::move(endpoint), param.toJson());
    const ApiAnswer answer = co_await std::move(posting);
    co_return _root.transformBytes<CheckoutResult>(
        answer.bytes, [](const QByteArray &bytes) { return CheckoutCodec::decode(bytes); });
}

QCoro::Task<> SyncApi::running()
{
    auto posting = _service.callVoid(ApiService::endpoint("/sync/running"), std::nullopt, nullptr);
    co_await std::move(posting);
}

QCoro::Task<CommitResult> SyncApi::commit(CommitParam param, Account account)
{
    const Json extras {{"sign1", "sc"}, {"sign2", _root.setup().signSc.toStdString()}};
    auto posting = _service.post(ApiService::endpoint("/sync/commit", extras), commitBody(param, account));
    auto response = co_await std::move(posting);
    const std::optional<CommitResult> result = _root.transformOptional<CommitResult>(
        response, [](const Json &data) { return CommitResult::fromJson(data); });
    // When no value comes back, the caller gets a default-built CommitResult, not an error.
    co_return result.value_or(CommitResult());
}

QCoro::Task<> SyncApi::discard()
{
    auto posting = _service.callVoid(ApiService::endpoint("/sync/discard"), std::nullopt, nullptr);
    co_await std::move(posting);
}

Json SyncApi::commitBody(const CommitParam &param, const Account &account)
{
    Json body = param.toJson();
    // The key stays in the body even when its value is null: level 2 with no extra space gives
    // vipType 2 and cloudSize null.
    body["vipType"] = account.vipType == 1 ? Json() : Json(account.vipType);
    body["cloudSize"] = account.cloudSize == 0 ? Json() : Json(account.cloudSize);
    return body;
}
