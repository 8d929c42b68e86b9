/*
 * Loads the task list by running one time-limited request inside the view model's waiting wrapper.
 */
#include "model/user_centre/task_model.h"

#include "data/api/app_api.h"
#include "page/base_view_model.h"

namespace {

QCoro::Task<TaskDto> listTasks(AppApi &app, Scheduler &scheduler)
{
    // Stays alive in the coroutine frame until the answer has come.
    AnswerLimit limit(scheduler);
    co_return co_await app.getTaskList(limit.token());
}

} // namespace

QCoro::Task<std::optional<TaskDto>> TaskModel::taskList()
{
    auto call = [this] { return listTasks(app(), scheduler()); };
    auto waiting = owner().waitingData(std::move(call));
    co_return co_await std::move(waiting);
}
