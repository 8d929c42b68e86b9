/*
 * Backs the stone shop with three independent view models: the balance, the goods grid and the
 * task lists. The balance follows wallet events, while goods and tasks are fetched through their
 * models and announced with changed(). The balance and task view models each start a wallet
 * refresh when they open; the goods list waits for a call to loadGoodsList().
 */
#include "stone_shop_view_vm.h"

#include "model/user_centre/goods_model.h"
#include "model/user_centre/task_model.h"
#include "module/account/master.h"
#include "tool/event/events.h"
#include "tool/event/scheduler.h"
#include "tool/tasks/detach_logged.h"

#include <QPointer>

StoneShopViewVm::StoneShopViewVm(QObject *parent)
    : BaseViewModel(false, parent)
{ }

StoneShopViewVm::~StoneShopViewVm()
{
    // Covers a view model destroyed without dispose(); after dispose() the function is empty and
    // nothing is called twice.
    if (_eventMasterInfo)
        _eventMasterInfo();
}

void StoneShopViewVm::initState()
{
    BaseViewModel::initState();
    detachLogged(Master::refreshUserInfo(EventMasterInfo::wallet), QStringLiteral("Master.refreshUserInfo"));
    // The refresh above isn't awaited, so the page starts with the balance known now and the event
    // handler below replaces it.
    _balance = Master::ling();
    _eventMasterInfo = EventMasterInfo::registerEvent(this, [this](const EventMasterInfo &event) {
        if (event.flags != EventMasterInfo::wallet)
            return;
        _balance = Master::ling();
        emit changed();
    });
}

void StoneShopViewVm::dispose()
{
    BaseViewModel::dispose();
    // Emptied in the same step as it is called, so neither a second dispose() nor the destructor
    // unregisters again.
    if (_eventMasterInfo)
        std::exchange(_eventMasterInfo, {})();
}

GoodsViewVm::GoodsViewVm(QObject *parent)
    : GoodsViewVm(Scheduler::system(), parent)
{ }

GoodsViewVm::GoodsViewVm(Scheduler &scheduler, QObject *parent)
    : BaseViewModel(false, parent)
    , _scheduler(scheduler)
{ }

QList<BaseModel *> GoodsViewVm::createModels()
{
    return {new GoodsModel(_scheduler)};
}

QCoro::Task<> GoodsViewVm::loadGoodsList()
{
    QPointer<GoodsViewVm> self(this);
    auto loading = model<GoodsModel>()->goodsList();
    std::optional<std::vector<GoodsDto>> list = co_await std::move(loading);
    // A missing list keeps the goods already shown and emits nothing.
    if (!self || !list)
        co_return;
    _goodsList = std::move(*list);
    emit changed();
}

DayTaskViewVm::DayTaskViewVm(QObject *parent)
    : DayTaskViewVm(Scheduler::system(), parent)
{ }

DayTaskViewVm::DayTaskViewVm(Scheduler &scheduler, QObject *parent)
    : BaseViewModel(false, parent)
    , _scheduler(scheduler)
{ }

QList<BaseModel *> DayTaskViewVm::createModels()
{
    return {new TaskModel(_scheduler)};
}

void DayTaskViewVm::initState()
{
    BaseViewModel::initState();
    detachLogged(Master::refreshUserInfo(EventMasterInfo::wallet), QStringLiteral("Master.refreshUserInfo"));
    detachLogged(getTaskList(), QStringLiteral("DayTaskViewVm.getTaskList"));
}

QCoro::Task<> DayTaskViewVm::getTaskList()
{
    QPointer<DayTaskViewVm> self(this);
    auto loading = model<TaskModel>()->taskList();
    std::optional<TaskDto> tasks = co_await std::move(loading);
    if (!self)
        co_return;
    if (!tasks) {
        showFail(QStringLiteral("任务获取失败！"));
        co_return;
    }
    // Marks tasks with limit 1 as completed, since they can't be done on the desktop; tasks with
    // another limit keep the service's state.
    auto appOnlyDone = [](std::vector<TaskDto::Task> list) {
        for (TaskDto::Task &task : list) {
            if (task.limit == 1)
                task.completed = true;
        }
        return list;
    };
    // Each group is optional: an answer with only daily tasks replaces those and leaves the main
    // tasks as they were.
    if (tasks->main)
        _mainTasks = appOnlyDone(std::move(*tasks->main));
    if (tasks->daily)
        _dailyTasks = appOnlyDone(std::move(*tasks->daily));
    emit changed();
}

QString DayTaskViewVm::limitText(const TaskDto::Task &task)
{
    if (task.limit == 0)
        return {};
    // Any limit other than 0 and 1 reads as PC-only.
    return task.limit == 1 ? QStringLiteral("APP专享") : QStringLiteral("PC专享");
}

QString DayTaskViewVm::statusText(const TaskDto::Task &task)
{
    // Tested before completed, which getTaskList() sets to true for these tasks; the other way
    // round they would read as "已完成".
    if (task.limit == 1)
        return QStringLiteral("限APP端");
    return task.completed ? QStringLiteral("已完成") : QStringLiteral("未完成");
}
