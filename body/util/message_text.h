#pragma once

#include <QString>

#include <cstdint>
#include <nlohmann/json.hpp>

// Texts cross between the threads as their UTF-16 code units: a binary value of subtype 16, copied
// unit for unit. A chapter thus arrives exactly as it left (an unpaired surrogate included) and
// without a round trip through UTF-8. Readers take such a text or a plain (UTF-8) string alike.
namespace message_text {

inline constexpr std::uint64_t subtype = 16;

nlohmann::ordered_json from(const QString &text);
// A plain string or a UTF-16 text.
bool isText(const nlohmann::ordered_json &value);
// Binary that is not a text.
bool isBytes(const nlohmann::ordered_json &value);
// The text of a value for which isText() holds (anything else gives the empty text).
QString toQString(const nlohmann::ordered_json &value);
// The value with every UTF-16 text turned into a plain string, for log lines and comparisons.
nlohmann::ordered_json readable(const nlohmann::ordered_json &value);

} // namespace message_text
