#pragma once

#include "entity/dto/json_fields.h"

// One item of the notice board.
struct NoticeBoardDto
{
    qint64 id = 0;
    QString scope; // "homepage", "mineTop", "prompt" or "confirm"
    QString image;
    QString link;
    std::optional<QString> extra;

    static NoticeBoardDto fromJson(const Json &json);
    // The extra text as a JSON object; an empty object without extra. Fails on text that is not an
    // object.
    Json parseExtra() const;
    QString toString() const;
};
