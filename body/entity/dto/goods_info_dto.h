#pragma once

#include "entity/dto/json_fields.h"

#include <vector>

// Details of one goods item with the exchanges of it now in effect.
class GoodsInfoDto
{
public:
    struct Exchanged
    {
        std::optional<QString> name;
        std::optional<QString> create;
        std::optional<QString> expire;

        static Exchanged fromJson(const Json &json);
        Json toJson() const;
    };

    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<qint64> count;
    std::optional<qint64> ling;
    std::optional<QString> currentTitle;
    std::optional<QString> currentValue;
    std::optional<QString> attention;
    QString unit;
    std::optional<std::vector<Exchanged>> exchanged;

    static GoodsInfoDto fromJson(const Json &json);
    // Writes exchanged only when present.
    Json toJson() const;
    QString toString() const;
};
