#pragma once

#include "entity/dto/json_fields.h"

#include <vector>

// The price of one online proof-reading.
struct CorrectConfigDto
{
    qint64 ling = 0;
};

// A submitted proof-reading job.
struct CorrectCommitDto
{
    qint64 queuing = 0;
    QString ticket;
    std::optional<qint64> ling; // the stone balance after paying

    static CorrectCommitDto fromJson(const Json &json);
    Json toJson() const;
};

// One correction found in the submitted text.
struct CorrectedDto
{
    QString origin;
    QString correct;
    qint64 position = 0;
    qint64 operation = 0;
    std::optional<QString> explain;

    static CorrectedDto fromJson(const Json &json);
    Json toJson() const;
};

// One poll of a proof-reading job.
struct CorrectAcquireDto
{
    qint64 queuing = 0;
    double progress = 0; // 1 or more: finished
    std::vector<CorrectedDto> corrects;

    static CorrectAcquireDto fromJson(const Json &json);
};
