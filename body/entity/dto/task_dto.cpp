/*
 * Reads the two task lists of the account. Each list is optional on its own, and every element
 * goes through Task::fromJson. One faulty task fails the whole answer.
 */
#include "entity/dto/task_dto.h"

using namespace JsonFields;

TaskDto::Task TaskDto::Task::fromJson(const Json &json)
{
    requireObject(json, "task");
    Task task;
    task.name = requiredText(json, "name");
    task.ling = requiredInt(json, "ling");
    task.limit = requiredInt(json, "limit");
    task.icon = requiredText(json, "icon");
    requiredText(json, "link"); // must be present, not kept
    task.completed = requiredFlag(json, "completed");
    task.introTitle = optText(json, "introTitle");
    task.introContent = optText(json, "introContent");
    return task;
}

TaskDto TaskDto::fromJson(const Json &json)
{
    requireObject(json, "data");
    TaskDto dto;
    // A missing or null list stays absent, while [] gives a present but empty list, so callers can
    // tell the two apart and must test before use.
    if (const Json *list = optArray(json, "main"))
        dto.main = objectList<Task>(*list, &Task::fromJson);
    if (const Json *list = optArray(json, "daily"))
        dto.daily = objectList<Task>(*list, &Task::fromJson);
    return dto;
}
