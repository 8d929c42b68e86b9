#pragma once

#include <QString>
#include <QVariant>

#include <nlohmann/json.hpp>

// Hides secrets in structured values before they are logged: the value of every key that names a
// token, password, ticket, secret, lock pattern or verification code becomes "***", at any depth.
class LogMasker
{
public:
    static bool isSecretKey(const QString &key);
    static nlohmann::ordered_json masked(const nlohmann::ordered_json &value);
    static QVariant masked(const QVariant &value);

    static inline const QString mask = QStringLiteral("***");
};
