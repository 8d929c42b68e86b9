#pragma once

#include "desktop/page/home/user/vm/exchange_goods_view_vm.h"
#include "widget/dialog/base_dialog.h"

class ModalBtn;
class QLabel;
class QVBoxLayout;

// "兑换·<kind>": what the account has of one kind of goods, the count stepper, price and balance, and
// "立即兑换". Closes itself after a successful exchange.
class ExchangeGoodsDialog : public BaseDialog
{
    Q_OBJECT

public:
    explicit ExchangeGoodsDialog(GoodsType type, QWidget *parent = nullptr);
    ~ExchangeGoodsDialog() override;

    // Opens the dialog for the kind; true when it closed after an exchange.
    static QCoro::Task<bool> showFor(GoodsType type);

    ExchangeGoodsViewVm *vm() const { return typedVm<ExchangeGoodsViewVm>(); }
    QLabel *titleLabel() const { return _title; }
    QLabel *countLabel() const { return _count; }
    QLabel *contentLabel() const { return _content; }
    QLabel *totalLabel() const { return _total; }
    QLabel *balanceLabel() const { return _balance; }
    QWidget *exchangedList() const { return _exchanged; }
    QStringList notes() const;
    ModalBtn *exchangeButton() const { return _exchangeButton; }
    QWidget *plusButton() const { return _plus; }
    QWidget *minusButton() const { return _minus; }

protected:
    BaseViewModel *createVM() override { return new ExchangeGoodsViewVm(_type); }
    std::type_index vmType() const override { return typeid(ExchangeGoodsViewVm); }
    const char *vmTypeName() const override { return "ExchangeGoodsViewVm"; }
    QWidget *createChild() override;
    void initState() override;

private:
    void build();
    void refresh();

    GoodsType _type;
    QVBoxLayout *_body = nullptr;
    QWidget *_content0 = nullptr;
    QLabel *_title = nullptr;
    QLabel *_count = nullptr;
    QLabel *_content = nullptr;
    QLabel *_total = nullptr;
    QLabel *_balance = nullptr;
    QWidget *_exchanged = nullptr;
    QList<QLabel *> _notes;
    QWidget *_plus = nullptr;
    QWidget *_minus = nullptr;
    ModalBtn *_exchangeButton = nullptr;
    bool _built = false;
};
