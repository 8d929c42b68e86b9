#pragma once

#include "entity/dto/json_fields.h"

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
