#pragma once

#include "desktop/page/home/user/vm/stone_shop_view_vm.h"
#include "widget/dialog/base_dialog.h"
#include "widget/page/base_state.h"

class LoginLink;
class QGridLayout;
class QLabel;
class QVBoxLayout;

// "灵石兑换": the goods in two columns; a tile's button opens the goods exchange for its kind.
class GoodsView : public StateOf<GoodsViewVm>
{
    Q_OBJECT

public:
    explicit GoodsView(QWidget *parent = nullptr);
    ~GoodsView() override;

    QList<QWidget *> tiles() const { return _tiles; }
    // The tile's button: the exchange for the record's kind; "未知类型" for an id no kind has.
    void openGoods(const GoodsDto &goods);

protected:
    BaseViewModel *createVM() override { return new GoodsViewVm; }
    void initState() override;

private:
    void refresh();

    QGridLayout *_grid = nullptr;
    QList<QWidget *> _tiles;
};

// "灵石任务": the daily and the main tasks side by side.
class DayTaskView : public StateOf<DayTaskViewVm>
{
    Q_OBJECT

public:
    explicit DayTaskView(std::function<void()> routerToBookShelf, QWidget *parent = nullptr);
    ~DayTaskView() override;

    QList<QWidget *> dailyRows() const { return _dailyRows; }
    QList<QWidget *> mainRows() const { return _mainRows; }
    // A double tap on a main task: its description, when it has one.
    void showIntro(const TaskDto::Task &task);

protected:
    BaseViewModel *createVM() override { return new DayTaskViewVm; }
    void initState() override;

private:
    void refresh();
    QWidget *taskRow(const TaskDto::Task &task, bool main);

    std::function<void()> _routerToBookShelf;
    QVBoxLayout *_daily = nullptr;
    QVBoxLayout *_main = nullptr;
    QList<QWidget *> _dailyRows;
    QList<QWidget *> _mainRows;
};

// The stone shop: the balance with "充值" and "明细", and the tabs "灵石兑换" and "灵石任务".
class StoneShopDialog : public BaseDialog
{
    Q_OBJECT

public:
    explicit StoneShopDialog(QWidget *parent = nullptr);
    ~StoneShopDialog() override;

    static QCoro::Task<> showShop();
    // Closes the shop and shows the bookshelf tab; set by the home frame.
    static void setRouterToBookShelf(std::function<void()> router);

    StoneShopViewVm *vm() const { return typedVm<StoneShopViewVm>(); }
    QLabel *balanceLabel() const { return _balance; }
    int currentTab() const { return _tab; }
    void selectTab(int index);
    QWidget *tabView() const { return _view; }
    QList<LoginLink *> tabButtons() const { return _tabs; }

protected:
    BaseViewModel *createVM() override { return new StoneShopViewVm; }
    std::type_index vmType() const override { return typeid(StoneShopViewVm); }
    const char *vmTypeName() const override { return "StoneShopViewVm"; }
    QWidget *createChild() override;
    void initState() override;

private:
    void refresh();

    QLabel *_balance = nullptr;
    QList<LoginLink *> _tabs;
    QVBoxLayout *_content = nullptr;
    QWidget *_view = nullptr;
    int _tab = -1;
};
