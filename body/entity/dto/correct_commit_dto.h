#pragma once

#include "entity/dto/json_fields.h"

// A submitted proof-reading job.
struct CorrectCommitDto
{
    qint64 queuing = 0;
    QString ticket;
    std::optional<qint64> ling; // the stone balance after paying

    static CorrectCommitDto fromJson(const Json &json);
    Json toJson() const;
};
