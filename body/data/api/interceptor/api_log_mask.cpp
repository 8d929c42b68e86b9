#include "data/api/interceptor/api_log_mask.h"

#include <QRegularExpression>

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

} // namespace

bool isSecretKey(const std::string &key)
{
    static const std::array<const char *, 6> named
        = {"credential", "ticket", "verifyticket", "validticket", "secretid", "secretkey"};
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
    // "key" : "value", where the value may be cut off before its closing quote.
    static const QRegularExpression pair(QStringLiteral(R"re("([^"\\]*)"(\s*:\s*)"(?:[^"\\]|\\.)*"?)re"));
    QString result;
    qsizetype at = 0;
    for (auto it = pair.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        if (!isSecretKey(match.captured(1).toStdString()))
            continue;
        result += text.mid(at, match.capturedStart() - at) + QLatin1Char('"') + match.captured(1)
            + QLatin1Char('"') + match.captured(2) + QLatin1Char('"') + mask + QLatin1Char('"');
        at = match.capturedEnd();
    }
    return result + text.mid(at);
}

} // namespace ApiLogMask
