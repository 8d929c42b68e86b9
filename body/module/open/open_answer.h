#pragma once

#include <QJsonObject>
#include <QString>

// Reading the fields of a provider's answer.
namespace OpenAnswer {

// The text under `key`; throws `failure` when it is missing, empty or not a text.
QString text(const QJsonObject &answer, const char *key, const QString &failure);
// The text or the whole number under `key` as text; throws `failure` otherwise.
QString textOrNumber(const QJsonObject &answer, const char *key, const QString &failure);

} // namespace OpenAnswer
