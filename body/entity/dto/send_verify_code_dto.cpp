/*
 * Converts the answer both ways; all three fields are required, and toJson writes the same keys
 * that fromJson reads.
 */
#include "entity/dto/send_verify_code_dto.h"

using namespace JsonFields;

SendVerifyCodeDto SendVerifyCodeDto::fromJson(const Json &json)
{
    requireObject(json, "data");
    return {requiredText(json, "unique"), requiredText(json, "receiver"), requiredInt(json, "countdown")};
}

Json SendVerifyCodeDto::toJson() const
{
    return {{"unique", toStd(unique)}, {"receiver", toStd(receiver)}, {"countdown", countdown}};
}
