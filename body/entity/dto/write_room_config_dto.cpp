/*
 * Turns the three lock-mode tables of the price answer into lists and back into JSON, and looks up
 * the condition for a requested target. Each table goes through the same pair of helpers, and one
 * key that is not an integer fails the whole read. The lookup works on the lists as they were
 * filled and does not sort them.
 */
#include "entity/dto/write_room_config_dto.h"

#include "util/app_exception.h"

using namespace JsonFields;

LingCondition LingCondition::fromJson(const Json &json)
{
    requireObject(json, "condition");
    // Filled by position, so the order must match the struct: deposit first, then award.
    return {requiredInt(json, "deposit"), requiredInt(json, "award")};
}

Json LingCondition::toJson() const
{
    return {{"deposit", deposit}, {"award", award}};
}

namespace {

WriteRoomConfigDto::Table readTable(const Json &json, const char *key)
{
    const Json &object = requiredObject(json, key);
    WriteRoomConfigDto::Table table;
    for (const auto &[target, condition] : object.items()) {
        bool ok = false;
        // JSON keys are text: "30" becomes 30, while "a" ends the read with an error that names
        // the table.
        const qint64 value = QString::fromStdString(target).toLongLong(&ok);
        if (!ok)
            throw DtoParseError(QStringLiteral("数据格式错误：%1 的键应为整数").arg(QString::fromUtf8(key)));
        table.emplace_back(value, LingCondition::fromJson(condition));
    }
    return table;
}

Json writeTable(const WriteRoomConfigDto::Table &table)
{
    Json json = Json::object();
    for (const auto &[target, condition] : table)
        json[std::to_string(target)] = condition.toJson();
    return json;
}

} // namespace

WriteRoomConfigDto WriteRoomConfigDto::fromJson(const Json &json)
{
    requireObject(json, "data");
    return {readTable(json, "mode1"), readTable(json, "mode2"), readTable(json, "mode3")};
}

Json WriteRoomConfigDto::toJson() const
{
    return {{"mode1", writeTable(mode1)}, {"mode2", writeTable(mode2)}, {"mode3", writeTable(mode3)}};
}

LingCondition WriteRoomConfigDto::getLingCondition(qint64 lockMode, qint64 target) const
{
    const Table *table = nullptr;
    switch (lockMode) {
    case 1:
        table = &mode1;
        break;
    case 2:
        table = &mode2;
        break;
    case 3:
        table = &mode3;
        break;
    default:
        throw AppException(QStringLiteral("无效锁定模式:") + QString::number(lockMode));
    }
    if (table->empty())
        throw AppException(QStringLiteral("无效锁定模式:") + QString::number(lockMode));
    // Walked in the service's order: the last entry before the first target above the given one.
    const LingCondition *found = &table->front().second;
    // With targets 10, 20, 30 and a request for 25 the walk stops at 30 and returns the entry of
    // 20. In the order 10, 30, 20 it would return the entry of 10.
    for (const auto &[step, condition] : *table) {
        if (step > target)
            break;
        found = &condition;
    }
    return *found;
}
