#pragma once

#include "entity/dto/json_fields.h"

// One help question with its answer, each with its full-width prefix.
struct AnswerQuestion
{
    QString question; // "Q：" + the service's question
    QString answer; // "A：" + the service's answer

    static AnswerQuestion fromJson(const Json &json);
    Json toJson() const;
    QString toString() const;
};
