/*
 * Fetches the goods and exchanges them. Each public method wraps a free coroutine in a call and
 * hands it to the owner's waitingData(), which yields none on failure.
 */
#include "model/user_centre/goods_model.h"

#include "data/api/app_api.h"
#include "page/base_view_model.h"

namespace {

QCoro::Task<std::vector<GoodsDto>> listGoods(AppApi &app, Scheduler &scheduler)
{
    // A local of the coroutine, so the limit lives until the answer is in.
    AnswerLimit limit(scheduler);
    co_return co_await app.getGoodsList(limit.token());
}

QCoro::Task<GoodsInfoDto> infoOf(AppApi &app, Scheduler &scheduler, QString id)
{
    AnswerLimit limit(scheduler);
    co_return co_await app.getGoodsInfo(id, limit.token());
}

QCoro::Task<GoodsModel::Exchanged> exchangeOf(AppApi &app, Scheduler &scheduler, QString id, qint64 count)
{
    AnswerLimit limit(scheduler);
    const Json answer = co_await app.exchangeGoods(id, count, limit.token());
    GoodsModel::Exchanged exchanged;
    // The key is checked first because reading a missing one from a const Json is undefined. An
    // integer 120 is taken as the balance; the text "120" or 1.5 leaves it empty.
    if (answer.is_object() && answer.contains("ling") && answer["ling"].is_number_integer())
        exchanged.ling = answer["ling"].get<qint64>();
    co_return exchanged;
}

} // namespace

QCoro::Task<std::optional<std::vector<GoodsDto>>> GoodsModel::goodsList()
{
    auto call = [this] { return listGoods(app(), scheduler()); };
    auto waiting = owner().waitingData(std::move(call));
    co_return co_await std::move(waiting);
}

QCoro::Task<std::optional<GoodsInfoDto>> GoodsModel::goodsInfo(QString id)
{
    // The id is captured by value and passed by value, so the request keeps its own copy.
    auto call = [this, id] { return infoOf(app(), scheduler(), id); };
    auto waiting = owner().waitingData(std::move(call));
    co_return co_await std::move(waiting);
}

QCoro::Task<std::optional<GoodsModel::Exchanged>> GoodsModel::exchange(QString id, qint64 count)
{
    auto call = [this, id, count] { return exchangeOf(app(), scheduler(), id, count); };
    auto waiting = owner().waitingData(std::move(call));
    co_return co_await std::move(waiting);
}

// Folds both kinds of none into one; callers that must tell a failed exchange from a missing
// balance use exchange().
QCoro::Task<std::optional<qint64>> GoodsModel::exchangeGoods(QString id, qint64 count)
{
    auto exchanging = exchange(std::move(id), count);
    const std::optional<Exchanged> exchanged = co_await std::move(exchanging);
    if (!exchanged)
        co_return std::nullopt;
    co_return exchanged->ling;
}
