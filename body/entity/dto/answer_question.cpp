/*
 * Turns a question and answer object into prefixed display text; a missing or null value becomes
 * the word "null".
 */
#include "entity/dto/answer_question.h"

using namespace JsonFields;

namespace {

QString textForm(const Json &json, const char *key)
{
    auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return QStringLiteral("null");
    // Strings are taken directly because dump() would add quotes and escapes; a number such as 5
    // becomes "5".
    if (it->is_string())
        return toQString(it->get_ref<const std::string &>());
    return toQString(it->dump());
}

} // namespace

AnswerQuestion AnswerQuestion::fromJson(const Json &json)
{
    requireObject(json, "data");
    return {
        QStringLiteral("Q：") + textForm(json, "question"), QStringLiteral("A：") + textForm(json, "answer")};
}

Json AnswerQuestion::toJson() const
{
    // Writes the prefixes too, so reading this back would add them twice.
    return {{"question", toStd(question)}, {"answer", toStd(answer)}};
}

QString AnswerQuestion::toString() const
{
    return QStringLiteral("AnswerQuestion{question: %1, answer: %2}").arg(question, answer);
}
