#pragma once

#include "entity/dto/json_fields.h"

#include <vector>

// One page of notices.
class NoticeListDto
{
public:
    struct Data
    {
        QString title;
        QString content;
        qint64 time = 0;
        std::optional<QString> cover;
        std::optional<QString> link;

        static Data fromJson(const Json &json);
        Json toJson() const;
        QString toString() const;
    };

    bool next = false;
    std::vector<Data> data; // an answer without data is an empty page

    static NoticeListDto fromJson(const Json &json);
    Json toJson() const;
};
