#pragma once

#include "entity/dto/goods_dto.h"
#include "entity/dto/goods_info_dto.h"
#include "model/account/app_call_model.h"

#include <QCoroTask>

#include <optional>
#include <vector>

// The goods sold for 灵石: the list, one kind's detail and the exchange, behind the view model's
// waiting dialog; a failure is shown once as a failure toast and answers none.
class GoodsModel : public AppCallModel
{
    Q_OBJECT

public:
    using AppCallModel::AppCallModel;

    QCoro::Task<std::optional<std::vector<GoodsDto>>> goodsList();
    QCoro::Task<std::optional<GoodsInfoDto>> goodsInfo(QString id);

    // An exchange the service accepted, with the new balance of 灵石 when its answer named one.
    struct Exchanged
    {
        std::optional<qint64> ling;
    };
    // None when the exchange failed; an answer without a balance is still an accepted exchange.
    QCoro::Task<std::optional<Exchanged>> exchange(QString id, qint64 count);
    // The new balance of 灵石 (the answer's "ling"); none when the exchange failed or the answer
    // has no balance.
    QCoro::Task<std::optional<qint64>> exchangeGoods(QString id, qint64 count);
};
