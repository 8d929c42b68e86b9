/*
 * Copies a JSON or QVariant tree and swaps the value under each secret key for the mask, leaving
 * the caller's value untouched. Both overloads of masked recurse through maps and lists and share
 * isSecretKey. The decision rests on key names alone; plain values are returned as they are.
 */
#include "tool/log/log_masker.h"

#include <QStringList>

// Matches a part anywhere in the key, whatever its case: "accessToken" becomes "accesstoken" and
// contains "token". The match is broad, so "tokenCount" is hidden too. New entries must be lower
// case, or they would never match.
bool LogMasker::isSecretKey(const QString &key)
{
    static const QStringList parts {
        QStringLiteral("token"),
        QStringLiteral("password"),
        QStringLiteral("passwd"),
        QStringLiteral("pwd"),
        QStringLiteral("ticket"),
        QStringLiteral("secret"),
        QStringLiteral("pattern"),
        QStringLiteral("credential"),
        QStringLiteral("validcode"),
        QStringLiteral("verifycode"),
        QStringLiteral("smscode"),
        QStringLiteral("authcode"),
        QStringLiteral("captcha"),
    };
    const QString lower = key.toLower();
    for (const QString &part : parts) {
        if (lower.contains(part))
            return true;
    }
    return false;
}

nlohmann::ordered_json LogMasker::masked(const nlohmann::ordered_json &value)
{
    if (value.is_object()) {
        nlohmann::ordered_json result = nlohmann::ordered_json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            // The whole value is replaced without descending into it, so an object or array under
            // a secret key becomes the single string "***".
            if (isSecretKey(QString::fromStdString(it.key())))
                result[it.key()] = mask.toStdString();
            else
                result[it.key()] = masked(it.value());
        }
        return result;
    }
    if (value.is_array()) {
        nlohmann::ordered_json result = nlohmann::ordered_json::array();
        for (const auto &item : value)
            result.push_back(masked(item));
        return result;
    }
    return value;
}

QVariant LogMasker::masked(const QVariant &value)
{
    if (value.typeId() == QMetaType::QVariantMap) {
        QVariantMap result;
        const QVariantMap map = value.toMap();
        // Wrapping the mask in a QVariant gives both branches of the conditional the same type.
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            result.insert(it.key(), isSecretKey(it.key()) ? QVariant(mask) : masked(it.value()));
        return result;
    }
    if (value.typeId() == QMetaType::QVariantHash) {
        QVariantHash result;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            result.insert(it.key(), isSecretKey(it.key()) ? QVariant(mask) : masked(it.value()));
        return result;
    }
    if (value.typeId() == QMetaType::QVariantList) {
        QVariantList result;
        for (const QVariant &item : value.toList())
            result.append(masked(item));
        return result;
    }
    return value;
}
