#pragma once

#include "entity/dto/json_fields.h"

// One item of the goods shop; every value may be missing.
struct GoodsDto
{
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> image;
    std::optional<qint64> count; // 0: sold out
    std::optional<qint64> ling;
    std::optional<bool> discount;
    std::optional<QStringList> labels;

    static GoodsDto fromJson(const Json &json);
    Json toJson() const;
    QString toString() const;
};
