#pragma once

#include "entity/dto/task_dto.h"
#include "model/account/app_call_model.h"

#include <QCoroTask>

#include <optional>

// The task bar of daily and main tasks, behind the view model's waiting dialog; a failure is shown
// as a failure toast and answers none.
class TaskModel : public AppCallModel
{
    Q_OBJECT

public:
    using AppCallModel::AppCallModel;

    QCoro::Task<std::optional<TaskDto>> taskList();
};
