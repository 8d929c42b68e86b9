#pragma once

#include "checkout_result.pb.h"

#include <QByteArray>

#include <nlohmann/json.hpp>

using CheckoutResult = corvane::sync::CheckoutResult;
using DatResource = corvane::sync::DatResource;
using DatLink = corvane::sync::DatLink;
using UploadParam = corvane::sync::UploadParam;

// The checkout answer as bytes: read from the service's raw answer, and carried across the worker
// bridge as one binary value.
class CheckoutCodec
{
public:
    // The answer read from raw bytes; throws AppException when they are no CheckoutResult. Bytes that
    // open with "{" are taken for a JSON envelope and refused here (proto3 never starts a message
    // with field 15 as a group), so the caller reads them as the envelope.
    static CheckoutResult decode(const QByteArray &bytes);
    static QByteArray encode(const CheckoutResult &result);

    static nlohmann::ordered_json toTaskValue(const CheckoutResult &result);
    // Throws AppException when the value is not a binary CheckoutResult.
    static CheckoutResult fromTaskValue(const nlohmann::ordered_json &value);
};
