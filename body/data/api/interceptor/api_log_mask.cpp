#include "data/api/interceptor/api_log_mask.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <array>

namespace ApiLogMask {

namespace {

std::string lower(std::string text)
{
    std::transform(
        text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The end of the object or array that opens at `from`, or the end of the text when it was cut off.
qsizetype nestedEnd(const QString &text, qsizetype from)
{
    int depth = 0;
    bool inText = false;
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inText) {
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == QLatin1Char('"'))
                inText = false;
        } else if (c == QLatin1Char('"')) {
            inText = true;
        } else if (c == QLatin1Char('{') || c == QLatin1Char('[')) {
            ++depth;
        } else if ((c == QLatin1Char('}') || c == QLatin1Char(']')) && --depth == 0) {
            return i + 1;
        }
    }
    return text.size();
}

} // namespace

bool isSecretKey(const std::string &key)
{
    // identity: the external account's id in the sign-in and registration calls.
    static const std::array<const char *, 9> named = {"credential", "ticket", "verifyticket", "validticket",
        "secretid", "secretkey", "identity", "openid", "unionid"};
    const std::string name = lower(key);
    if (std::find(named.begin(), named.end(), name) != named.end())
        return true;
    for (const char *part : {"token", "password", "passwd", "pwd", "secret", "ticket"})
        if (name.find(part) != std::string::npos)
            return true;
    return false;
}

bool isSecretHeader(const QByteArray &name)
{
    const QByteArray key = name.toLower();
    return key.contains("token") || key == "authorization" || key == "cookie" || key == "set-cookie";
}

Json masked(const Json &value, bool requestBody)
{
    if (value.is_object()) {
        Json result = Json::object();
        for (const auto &[key, item] : value.items()) {
            if (!item.is_null() && (isSecretKey(key) || (requestBody && key == "code")))
                result[key] = mask.toStdString();
            else
                result[key] = masked(item, requestBody);
        }
        return result;
    }
    if (value.is_array()) {
        Json result = Json::array();
        for (const auto &item : value)
            result.push_back(masked(item, requestBody));
        return result;
    }
    return value;
}

QString maskedText(const QString &text)
{
    // "key" : "value" (the value may be cut off before its closing quote), or "key" : bare value.
    static const QRegularExpression pair(
        QStringLiteral(R"re("([^"\\]*)"(\s*:\s*)(?:("(?:[^"\\]|\\.)*"?)|[^\s,}\]"]+))re"));
    // key=value fields of a form body, also inside a line of text.
    static const QRegularExpression field(QStringLiteral(R"re((^|[&?;\s])([^\s=&"{}:,;]+)=([^&\s]+))re"));
    QString jsonMasked;
    qsizetype at = 0;
    for (auto it = pair.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        // Keys inside a value masked whole are gone with it.
        if (match.capturedStart() < at || !isSecretKey(match.captured(1).toStdString()))
            continue;
        const QString value = match.capturedLength(3) > 0 ? QLatin1Char('"') + mask + QLatin1Char('"') : mask;
        jsonMasked += text.mid(at, match.capturedStart() - at) + QLatin1Char('"') + match.captured(1)
            + QLatin1Char('"') + match.captured(2) + value;
        // An object or array is masked whole, as in a body that is valid JSON.
        const qsizetype valueStart = match.capturedEnd(2);
        const QChar first = text.at(valueStart);
        at = first == QLatin1Char('{') || first == QLatin1Char('[') ? nestedEnd(text, valueStart)
                                                                    : match.capturedEnd();
    }
    jsonMasked += text.mid(at);

    QString result;
    at = 0;
    for (auto it = field.globalMatch(jsonMasked); it.hasNext();) {
        const auto match = it.next();
        const QString key = QUrl::fromPercentEncoding(match.captured(2).toUtf8());
        if (!isSecretKey(key.toStdString()))
            continue;
        result += jsonMasked.mid(at, match.capturedStart(3) - at) + mask;
        at = match.capturedEnd(3);
    }
    return result + jsonMasked.mid(at);
}

} // namespace ApiLogMask
