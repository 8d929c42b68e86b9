/*
 * Runs the exchange dialog for one kind of goods: initState loads the goods, the count buttons
 * change the amount, and exchangeGoods pays for it. _total is derived from _count and the loaded
 * price, so each path that touches the count sets it again before changed is emitted. A successful
 * exchange is followed by an account refresh, and the dialog closes when that succeeds too.
 */
#include "exchange_goods_view_vm.h"

#include "model/user_centre/goods_model.h"
#include "module/account/master.h"
#include "tool/event/scheduler.h"
#include "tool/log/common_log.h"
#include "tool/tasks/detach_logged.h"

#include <QPointer>

ExchangeGoodsViewVm::ExchangeGoodsViewVm(GoodsType type, QObject *parent)
    : ExchangeGoodsViewVm(type, Scheduler::system(), parent)
{ }

ExchangeGoodsViewVm::ExchangeGoodsViewVm(GoodsType type, Scheduler &scheduler, QObject *parent)
    : BaseViewModel(false, parent)
    , _type(type)
    , _scheduler(scheduler)
{ }

QList<BaseModel *> ExchangeGoodsViewVm::createModels()
{
    return {new GoodsModel(_scheduler)};
}

void ExchangeGoodsViewVm::initState()
{
    BaseViewModel::initState();
    detachLogged(loadInfo(), QStringLiteral("ExchangeGoodsViewVm.loadInfo"));
}

qint64 ExchangeGoodsViewVm::price() const
{
    // 0 before the goods are loaded, and also when the answer names no price.
    return _goodsInfo ? _goodsInfo->ling.value_or(0) : 0;
}

GoodsType ExchangeGoodsViewVm::loadedType() const
{
    // The id in the answer wins when it parses to a known type; otherwise the type given at
    // construction stands.
    if (_goodsInfo && _goodsInfo->id) {
        if (const std::optional<GoodsType> parsed = GoodsTypes::tryParse(*_goodsInfo->id))
            return *parsed;
    }
    return _type;
}

QCoro::Task<> ExchangeGoodsViewVm::loadInfo()
{
    QPointer<ExchangeGoodsViewVm> self(this);
    auto loading = model<GoodsModel>()->goodsInfo(goodsId());
    const std::optional<GoodsInfoDto> info = co_await std::move(loading);
    if (!self)
        co_return;
    // Without the goods there is no price or limit to work with, so the dialog closes after the
    // toast.
    if (!info) {
        showFail(QStringLiteral("商品信息查询异常"));
        back();
        co_return;
    }
    _goodsInfo = info;
    // A count of 3 at a price of 20 makes 60.
    _total = _count * price();
    updateCountDesc();
}

void ExchangeGoodsViewVm::updateCountDesc()
{
    _countText = QString::number(_count) + GoodsTypes::unit(loadedType());
    emit changed();
}

void ExchangeGoodsViewVm::addCount()
{
    // A limit of -1 means no upper bound. With 5, the step from 4 to 5 passes and the next is
    // refused; before loading, or without a count, the limit is 0 and nothing can be added.
    const qint64 limit = _goodsInfo ? _goodsInfo->count.value_or(0) : 0;
    if (limit == -1 || _count < limit) {
        _count += 1;
        _total = _count * price();
        updateCountDesc();
        return;
    }
    showInfo(QStringLiteral("已经不能再多啦!"));
    _total = _count * price();
    emit changed();
}

void ExchangeGoodsViewVm::reduceCount()
{
    // 1 is the lowest amount: 2 still goes down to 1, and at 1 the press is answered with a toast.
    if (_count < 2) {
        showInfo(QStringLiteral("已经不能再少啦!"));
        _total = _count * price();
        emit changed();
        return;
    }
    _count -= 1;
    _total = _count * price();
    updateCountDesc();
}

QString ExchangeGoodsViewVm::getCountTypeDesc() const
{
    if (!_goodsInfo)
        return {};
    return GoodsTypes::countTypeDesc(loadedType());
}

QString ExchangeGoodsViewVm::secondCountTypeDesc() const
{
    if (!_goodsInfo)
        return {};
    return GoodsTypes::secondDesc(loadedType());
}

bool ExchangeGoodsViewVm::isTimeType() const
{
    // Goods not loaded yet count as a time type.
    return !_goodsInfo || GoodsTypes::isTimeType(loadedType());
}

QCoro::Task<> ExchangeGoodsViewVm::exchangeGoods()
{
    // A second press during an exchange must not send another order, and without loaded goods
    // there is no total to compare with the balance.
    if (_busy || !_goodsInfo)
        co_return;
    // The balance the account holds now; the service decides in the end.
    if (Master::ling() < _total) {
        showFail(QStringLiteral("余额不够，请先获取灵石！"));
        co_return;
    }
    QPointer<ExchangeGoodsViewVm> self(this);
    _busy = true;
    const QString name = _goodsInfo->name.value_or(QString());
    auto exchanging = model<GoodsModel>()->exchange(goodsId(), _count);
    const std::optional<GoodsModel::Exchanged> exchanged = co_await std::move(exchanging);
    if (!self)
        co_return;
    // No exchange was made, so the dialog stays open and the button works again.
    if (!exchanged) {
        _busy = false;
        co_return;
    }
    // An answer without the new balance is still a purchase made: it is not offered a second time,
    // and the wallet refresh below tells what is left.
    showInfo(QStringLiteral("兑换") + name + QStringLiteral("成功！"));
    if (exchanged->ling)
        CommonLog::logInfo(QStringLiteral("cur ling : ") + QString::number(*exchanged->ling));
    // A refresh error is kept apart from the exchange, which has already succeeded at this point.
    QString failure;
    try {
        auto refreshing = Master::refreshUserInfo(16);
        co_await std::move(refreshing);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        // The exchange stands; the dialog stays open with its values, and a second press is taken
        // only as a new exchange the author asks for.
        _busy = false;
        showFail(failure);
        co_return;
    }
    // _busy stays set here, so a press while the dialog is closing does not buy again.
    back(true);
}
