#pragma once

#include "entity/dto/goods_dto.h"
#include "entity/dto/task_dto.h"
#include "page/base_view_model.h"

#include <functional>
#include <vector>

class Scheduler;

// The stone shop's balance: the account's 灵石, refreshed when the shop opens and followed through the
// wallet event (exactly flag 16).
class StoneShopViewVm : public BaseViewModel
{
    Q_OBJECT

public:
    explicit StoneShopViewVm(QObject *parent = nullptr);
    ~StoneShopViewVm() override;

    void initState() override;
    void dispose() override;

    qint64 balance() const { return _balance; }

signals:
    void changed();

private:
    qint64 _balance = 0;
    std::function<void()> _eventMasterInfo;
};

// The goods grid: the goods list, replaced by each list that arrives.
class GoodsViewVm : public BaseViewModel
{
    Q_OBJECT

public:
    explicit GoodsViewVm(QObject *parent = nullptr);
    explicit GoodsViewVm(Scheduler &scheduler, QObject *parent = nullptr);

    QList<BaseModel *> createModels() override;

    const std::vector<GoodsDto> &goodsList() const { return _goodsList; }
    QCoro::Task<> loadGoodsList();

signals:
    void changed();

private:
    Scheduler &_scheduler;
    std::vector<GoodsDto> _goodsList;
};

// The tasks tab: daily and main tasks of the task bar. An app-only task counts as completed here.
class DayTaskViewVm : public BaseViewModel
{
    Q_OBJECT

public:
    explicit DayTaskViewVm(QObject *parent = nullptr);
    explicit DayTaskViewVm(Scheduler &scheduler, QObject *parent = nullptr);

    QList<BaseModel *> createModels() override;
    void initState() override;

    const std::vector<TaskDto::Task> &mainTasks() const { return _mainTasks; }
    const std::vector<TaskDto::Task> &dailyTasks() const { return _dailyTasks; }
    QCoro::Task<> getTaskList();
    // Closes the shop and shows the bookshelf tab ("未完成"). Set by the program: the shop's closing
    // and the home frame's tab switch.
    std::function<void()> routerToBookShelf;

    // "APP专享", "PC专享" or empty; the button's text ("限APP端", "已完成", "未完成").
    static QString limitText(const TaskDto::Task &task);
    static QString statusText(const TaskDto::Task &task);

signals:
    void changed();

private:
    Scheduler &_scheduler;
    std::vector<TaskDto::Task> _mainTasks;
    std::vector<TaskDto::Task> _dailyTasks;
};
