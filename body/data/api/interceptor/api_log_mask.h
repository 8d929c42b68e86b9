#pragma once

#include "entity/dto/json_fields.h"

#include <QByteArray>
#include <QString>

// Hides secrets before a request or answer reaches the log: tokens, passwords, credentials, tickets
// and storage keys at any depth, and the one-time code of request bodies.
namespace ApiLogMask {

inline const QString mask = QStringLiteral("***");

bool isSecretKey(const std::string &key);
bool isSecretHeader(const QByteArray &name);
// A copy of the value with every secret replaced by the mask; requestBody also hides "code".
Json masked(const Json &value, bool requestBody);
// A body that is not valid JSON (cut off, say, or a form), with the values of secret keys masked:
// quoted or bare JSON values and key=value fields.
QString maskedText(const QString &text);

} // namespace ApiLogMask
