#pragma once

#include "entity/dto/goods_info_dto.h"
#include "model/user_centre/goods_type.h"
#include "page/base_view_model.h"

#include <optional>

class Scheduler;

// The goods exchange: what the account has of one kind, how many units to buy (at least 1, at most
// the detail's count unless that is -1), the price and the exchange for 灵石. A press while an
// exchange runs does nothing, so nothing is bought twice.
class ExchangeGoodsViewVm : public BaseViewModel
{
    Q_OBJECT

public:
    explicit ExchangeGoodsViewVm(GoodsType type, QObject *parent = nullptr);
    ExchangeGoodsViewVm(GoodsType type, Scheduler &scheduler, QObject *parent = nullptr);

    QList<BaseModel *> createModels() override;
    void initState() override;

    GoodsType type() const { return _type; }
    QString goodsId() const { return GoodsTypes::id(_type); }
    const std::optional<GoodsInfoDto> &goodsInfo() const { return _goodsInfo; }
    qint64 count() const { return _count; }
    qint64 total() const { return _total; }
    QString countText() const { return _countText; }

    QCoro::Task<> loadInfo();
    void updateCountDesc();
    void addCount();
    void reduceCount();
    QString getCountTypeDesc() const;
    QString secondCountTypeDesc() const;
    bool isTimeType() const;
    QCoro::Task<> exchangeGoods();

signals:
    void changed();

private:
    GoodsType loadedType() const;
    qint64 price() const;

    GoodsType _type;
    Scheduler &_scheduler;
    std::optional<GoodsInfoDto> _goodsInfo;
    qint64 _count = 1;
    qint64 _total = 0;
    QString _countText = QStringLiteral("1个");
    bool _busy = false;
};
