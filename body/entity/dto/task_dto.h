#pragma once

#include "entity/dto/json_fields.h"

#include <vector>

// The main and daily tasks of the account.
class TaskDto
{
public:
    struct Task
    {
        QString name;
        qint64 ling = 0;
        qint64 limit = 0; // 1: only the phone app can complete it
        QString icon;
        bool completed = false;
        std::optional<QString> introTitle;
        std::optional<QString> introContent;

        static Task fromJson(const Json &json);
    };

    std::optional<std::vector<Task>> main;
    std::optional<std::vector<Task>> daily;

    static TaskDto fromJson(const Json &json);
};
