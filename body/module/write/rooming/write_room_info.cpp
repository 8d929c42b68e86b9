/*
 * Turns a stay's record between three shapes: the service's answer, the stored JSON text and a log
 * line. Both readers fill a fresh record, and fromDto shares its copying with update, which can
 * also refresh a record already in use. Room numbers are compared by stripping leading zeros
 * first, so padding makes no difference.
 */
#include "module/write/rooming/write_room_info.h"

#include "entity/dto/json_fields.h"
#include "util/app_exception.h"

namespace {

// "0012" gives "12". A number of zeros only gives an empty text, so "0" and "000" count as equal.
QString withoutLeadingZeros(const QString &number)
{
    qsizetype start = 0;
    while (start < number.size() && number[start] == QLatin1Char('0'))
        ++start;
    return number.mid(start);
}

std::optional<QStringList> readList(const Json &json, const char *key)
{
    // A missing key throws here; only an explicit null means no list. An empty array stays an
    // empty list, so the two cases survive storing and reading.
    const Json &value = json.at(key);
    if (value.is_null())
        return std::nullopt;
    QStringList list;
    for (const Json &item : value)
        list << QString::fromStdString(item.get<std::string>());
    return list;
}

Json writeList(const std::optional<QStringList> &list)
{
    if (!list)
        return nullptr;
    Json array = Json::array();
    for (const QString &item : *list)
        array.push_back(item.toStdString());
    return array;
}

} // namespace

WriteRoomInfo WriteRoomInfo::fromDto(const WriteRoomInfoDto &dto)
{
    WriteRoomInfo info;
    info.roomNo = dto.roomNo;
    // The room number is set separately because update leaves it alone. The account stays unset,
    // as the answer's fields copied here do not include one.
    info.update(dto);
    return info;
}

WriteRoomInfo WriteRoomInfo::fromJson(const QString &text)
{
    const Json json = Json::parse(text.toStdString());
    if (!json.is_object())
        throw AppException(QStringLiteral("数据格式错误"));
    WriteRoomInfo info;
    info.roomNo = QString::fromStdString(json.at("a").get<std::string>());
    info.ling = json.at("b").get<qint64>();
    info.lockMode = LockMode::parse(json.at("c").get<qint64>());
    // An unknown code must stop here, since toJson and toString dereference the mode without a
    // check.
    if (!info.lockMode)
        throw AppException(QStringLiteral("不支持的锁定模式"));
    info.lockTarget = json.at("d").get<qint64>();
    info.rescued = json.at("e").get<qint64>();
    info.rescueMax = json.at("f").get<qint64>();
    info.whites = readList(json, "g");
    info.brakes = readList(json, "h");
    // Absence is accepted, unlike for the other keys; ownedByOther is then false for every
    // account.
    if (const auto uid = json.find("u"); uid != json.end())
        info.uid = uid->get<qint64>();
    return info;
}

QString WriteRoomInfo::toJson() const
{
    Json json = {{"a", roomNo.toStdString()}, {"b", ling}, {"c", lockMode->lockMode()}, {"d", lockTarget},
        {"e", rescued}, {"f", rescueMax}, {"g", writeList(whites)}, {"h", writeList(brakes)}};
    if (uid)
        json["u"] = *uid;
    return QString::fromStdString(json.dump());
}

QString WriteRoomInfo::toString() const
{
    return QStringLiteral("WriteRoomInfo{roomNo: %1, ling: %2, lockMode: %3, lockTarget: %4, rescued: %5, "
                          "rescueMax: %6}")
        .arg(roomNo)
        .arg(ling)
        .arg(lockMode->name())
        .arg(lockTarget)
        .arg(rescued)
        .arg(rescueMax);
}

void WriteRoomInfo::update(const WriteRoomInfoDto &dto)
{
    ling = dto.ling;
    lockMode = dto.lockMode;
    lockTarget = dto.lockTarget;
    rescued = dto.rescued;
    rescueMax = dto.rescueMax;
    whites = dto.whites;
    brakes = dto.brakes;
}

QString WriteRoomInfo::roomNoPure() const
{
    return withoutLeadingZeros(roomNo);
}

bool WriteRoomInfo::checkRoomNo(const QString &other) const
{
    return roomNoPure() == withoutLeadingZeros(other);
}
