#pragma once

#include "entity/dto/json_fields.h"

// A temporary credential for one upload to an S3-compatible object store. Used once; never stored
// or logged.
struct UploadTokenDto
{
    QString key;
    QString secretId;
    QString secretKey;
    QString endpoint;
    QString region;
    QString bucket;
    QString link; // link + key is the public address of the stored file

    static UploadTokenDto fromJson(const Json &json);
};
