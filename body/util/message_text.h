#pragma once

#include <QString>

#include <cstdint>
#include <nlohmann/json.hpp>

class TextLoans;

// Texts cross between the threads as their UTF-16 code units: a binary value of subtype 16, copied
// unit for unit. A chapter thus arrives exactly as it left (an unpaired surrogate included) and
// without a round trip through UTF-8. A long text of a call whose sender keeps the loans until the
// answer crosses as the ticket of its loan instead (subtype 17, TextLoans), and arrives sharing the
// sender's buffer. Readers take such a text, a lent one or a plain (UTF-8) string alike.
namespace message_text {

inline constexpr std::uint64_t subtype = 16;
inline constexpr std::uint64_t lentSubtype = 17;
// Texts shorter than this are copied even when loans are given: a loan costs a lock and a lookup.
inline constexpr qsizetype lentFrom = 1024;

nlohmann::ordered_json from(const QString &text);
// The same, lending a long text through `loans` (none: copied).
nlohmann::ordered_json from(const QString &text, TextLoans *loans);
// A plain string, a UTF-16 text or a lent one.
bool isText(const nlohmann::ordered_json &value);
// Binary that is not a text.
bool isBytes(const nlohmann::ordered_json &value);
// The text of a value for which isText() holds (anything else gives the empty text). A lent text
// whose loan has ended fails with "传来的文本已失效".
QString toQString(const nlohmann::ordered_json &value);
// The value with every UTF-16 text turned into a plain string, for log lines and comparisons.
nlohmann::ordered_json readable(const nlohmann::ordered_json &value);

} // namespace message_text
