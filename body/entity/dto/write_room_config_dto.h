#pragma once

#include "entity/dto/json_fields.h"

#include <utility>
#include <vector>

// The stones to pay in and to get back for one target of a lock mode.
struct LingCondition
{
    qint64 deposit = 0;
    qint64 award = 0;

    static LingCondition fromJson(const Json &json);
    Json toJson() const;
};

// The write-room price table: per lock mode, targets (in the mode's unit) with their conditions, in
// the answer's order.
class WriteRoomConfigDto
{
public:
    using Table = std::vector<std::pair<qint64, LingCondition>>;

    Table mode1;
    Table mode2;
    Table mode3;

    static WriteRoomConfigDto fromJson(const Json &json);
    Json toJson() const;

    // Walking the table in the service's order: the condition of the last target before the first
    // one above the given target, or of the first target when that is already above it. Fails with
    // "无效锁定模式:<code>" for an unknown mode and on an empty table.
    LingCondition getLingCondition(qint64 lockMode, qint64 target) const;
};
