/*
 * Shortens texts from outside to a length set by their kind. For race messages cutTexts walks the
 * fields by reflection and picks the limit by field name, so a new single text field is covered
 * without a change here. Profiles and room records are cut field by field, so a new field there
 * needs its own line.
 */
#include "module/spelling/spelling_bounds.h"

#include "entity/dto/player_info.h"
#include "entity/dto/spelling_room_dto.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <string>

namespace {

// The message type matters only for `text`: a player's chat line is held shorter than a system
// line. A name not listed gets otherLength, so renaming a field can change its limit.
int textLengthOf(const google::protobuf::FieldDescriptor &field)
{
    const std::string &name = field.name();
    if (name == "text")
        return field.containing_type()->name() == "ChatPlayer" ? SpellingBounds::chatLength
                                                               : SpellingBounds::noticeLength;
    if (name == "name")
        return SpellingBounds::nameLength;
    if (name == "intro")
        return SpellingBounds::introLength;
    if (name == "avatar")
        return SpellingBounds::addressLength;
    if (name == "info" || name == "systemHint" || name == "systemText")
        return SpellingBounds::noticeLength;
    return SpellingBounds::otherLength;
}

} // namespace

QString SpellingBounds::cut(const QString &text, int limit)
{
    if (text.size() <= limit)
        return text;
    // One place is for the "…": with limit 40 a text of 41 keeps 39 characters, or 38 when the
    // 39th is the first half of a surrogate pair.
    qsizetype kept = qMax(0, limit - 1);
    if (kept > 0 && text.at(kept - 1).isHighSurrogate())
        --kept;
    return text.left(kept) + QChar(0x2026);
}

void SpellingBounds::cutTexts(google::protobuf::Message &message)
{
    // The nested records of the race messages carry no text.
    const google::protobuf::Descriptor *descriptor = message.GetDescriptor();
    const google::protobuf::Reflection *reflection = message.GetReflection();
    for (int i = 0; i < descriptor->field_count(); ++i) {
        const google::protobuf::FieldDescriptor *field = descriptor->field(i);
        if (field->cpp_type() != google::protobuf::FieldDescriptor::CPPTYPE_STRING || field->is_repeated()
            || !reflection->HasField(message, field))
            continue;
        const int limit = textLengthOf(*field);
        std::string scratch;
        const std::string &value = reflection->GetStringReference(message, field, &scratch);
        // A character takes at least one byte: a short value needs no decoding.
        if (value.size() <= size_t(limit))
            continue;
        // More bytes than the limit need not mean too many characters: 20 Chinese characters take
        // 60 bytes but stay under a limit of 40.
        const QString text = QString::fromStdString(value);
        if (text.size() > limit)
            reflection->SetString(&message, field, cut(text, limit).toStdString());
    }
}

PlayerInfo SpellingBounds::cutProfile(PlayerInfo info)
{
    info.name = cut(info.name, nameLength);
    info.avatar = cut(info.avatar, addressLength);
    return info;
}

void SpellingBounds::cutRecord(SpellingHasRoomDto &record)
{
    record.name = cut(record.name, nameLength);
    record.intro = cut(record.intro, introLength);
    record.condition = cut(record.condition, otherLength);
    record.deviceName = cut(record.deviceName, otherLength);
    record.deviceId = cut(record.deviceId, otherLength);
    record.password = cut(record.password, otherLength);
}
