/*
 * Reads the upload credential by position; all seven fields are required texts, so the order must
 * follow the declarations.
 */
#include "entity/dto/upload_token_dto.h"

using namespace JsonFields;

UploadTokenDto UploadTokenDto::fromJson(const Json &json)
{
    requireObject(json, "data");
    return {requiredText(json, "key"), requiredText(json, "secretId"), requiredText(json, "secretKey"),
        requiredText(json, "endpoint"), requiredText(json, "region"), requiredText(json, "bucket"),
        requiredText(json, "link")};
}
