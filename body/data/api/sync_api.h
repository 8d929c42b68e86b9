#pragma once

#include "data/api/api_service.h"
#include "proto/checkout_codec.h"
#include "proto/checkout_param.h"
#include "proto/commit_param.h"
#include "proto/commit_result.h"
#include "proto/token_param.h"
#include "proto/token_result.h"

#include <optional>

class BaseApiWrapper;

// The sync service: temporary storage credentials, the checkout (a raw CheckoutResult), the upload
// lease (running, discard) and the signed commit. Called on the UI thread; the engine reaches it
// through the "Biz" handler.
class SyncApi
{
public:
    // The account values a commit carries, read on the UI thread when the call is made.
    struct Account
    {
        // The membership level (1 free, 2 advance, 3 profession).
        qint64 vipType = 1;
        // The extra cloud space bought, in units of 100 MiB.
        qint64 cloudSize = 0;
    };

    SyncApi(BaseApiWrapper &root, ApiService &service);

    QCoro::Task<TokenResult> token(TokenParam param);
    QCoro::Task<CheckoutResult> checkout(CheckoutParam param);
    QCoro::Task<> running();
    QCoro::Task<CommitResult> commit(CommitParam param, Account account);
    QCoro::Task<> discard();

    // The commit body in its signed key order; vipType 1 and cloudSize 0 go as null.
    static Json commitBody(const CommitParam &param, const Account &account);

private:
    BaseApiWrapper &_root;
    ApiService &_service;
};
