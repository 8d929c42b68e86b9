/*
 * Carries the single required ticket of a check answer from JSON and back.
 */
#include "entity/dto/check_verify_code_dto.h"

using namespace JsonFields;

CheckVerifyCodeDto CheckVerifyCodeDto::fromJson(const Json &json)
{
    requireObject(json, "data");
    return {requiredText(json, "ticket")};
}

Json CheckVerifyCodeDto::toJson() const
{
    return {{"ticket", toStd(ticket)}};
}
