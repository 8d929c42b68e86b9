/*
 * Converts checkout results to and from protobuf bytes, either bare or wrapped in a JSON binary
 * value, and reports unreadable input as AppException.
 */
#include "checkout_codec.h"

#include "util/app_exception.h"

CheckoutResult CheckoutCodec::decode(const QByteArray &bytes)
{
    if (bytes.startsWith('{'))
        throw AppException(QStringLiteral("同步检出响应不是检出结果"));
    CheckoutResult result;
    if (!result.ParseFromArray(bytes.constData(), int(bytes.size())))
        throw AppException(QStringLiteral("同步检出响应无法解析"));
    return result;
}

QByteArray CheckoutCodec::encode(const CheckoutResult &result)
{
    const std::string bytes = result.SerializeAsString();
    // The length is passed because the bytes may contain zeros.
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

nlohmann::ordered_json CheckoutCodec::toTaskValue(const CheckoutResult &result)
{
    const std::string bytes = result.SerializeAsString();
    // A binary value is used because a JSON string must be UTF-8, which serialized bytes need not
    // be.
    return nlohmann::ordered_json::binary(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

CheckoutResult CheckoutCodec::fromTaskValue(const nlohmann::ordered_json &value)
{
    // get_binary would throw the JSON library's own exception for another type, so the check comes
    // first.
    if (!value.is_binary())
        throw AppException(QStringLiteral("同步检出结果格式错误"));
    const auto &bytes = value.get_binary();
    CheckoutResult result;
    if (!result.ParseFromArray(bytes.data(), int(bytes.size())))
        throw AppException(QStringLiteral("同步检出结果格式错误"));
    return result;
}
