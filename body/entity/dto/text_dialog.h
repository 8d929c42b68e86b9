#pragma once

#include "entity/dto/json_fields.h"

// A notice that the word-race lobby shows once.
struct TextDialog
{
    qint64 id = 0;
    QString title;
    QString content;
    QString cancel;
    QString confirm;
    std::optional<QString> confirmLink;

    static TextDialog fromJson(const Json &json);
    Json toJson() const;
};
