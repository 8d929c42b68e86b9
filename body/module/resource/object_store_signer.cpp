/*
 * Builds the Authorization header by reducing a request to one canonical text, hashing that into a
 * string to sign, and signing it with a key derived from the secret, day, region and service. The
 * store repeats the same steps, so one differing byte in a header, path or time makes it refuse
 * the request. The object does not change after construction.
 */
#include "module/resource/object_store_signer.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QTimeZone>

#include <algorithm>

namespace {

QByteArray hmac(const QByteArray &key, const QByteArray &message)
{
    // Qt takes the message before the key; this wrapper puts the key first.
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

} // namespace

ObjectStoreSigner::ObjectStoreSigner(QString accessKey, QString secretKey, QString region, QString service)
    : _accessKey(std::move(accessKey))
    , _secretKey(secretKey.toUtf8())
    , _region(std::move(region))
    , _service(std::move(service))
{ }

QByteArray ObjectStoreSigner::authorization(const QByteArray &method, const QByteArray &canonicalPath,
    const QByteArray &canonicalQuery, const Headers &headers, const QByteArray &payloadHash,
    const QDateTime &time) const
{
    Headers sorted;
    for (const auto &[name, value] : headers)
        sorted.append({name.toLower(), value.trimmed()});
    // Header lines and the list of names must follow the same order, sorted by lower-case name,
    // whatever order the caller used.
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QByteArray canonicalHeaders;
    QList<QByteArray> names;
    for (const auto &[name, value] : sorted) {
        canonicalHeaders += name + ':' + value + '\n';
        names << name;
    }
    const QByteArray signedHeaders = names.join(';');
    // canonicalHeaders already ends with a line break, so the one added here makes the blank line
    // that the format requires.
    const QByteArray canonical = method + '\n' + canonicalPath + '\n' + canonicalQuery + '\n'
        + canonicalHeaders + '\n' + signedHeaders + '\n' + payloadHash;

    const QByteArray stamp = amzDate(time);
    // The first eight characters of the stamp are the UTC day, so scope and stamp cannot disagree
    // around midnight.
    const QByteArray day = stamp.left(8);
    const QByteArray scope = day + '/' + _region.toUtf8() + '/' + _service.toUtf8() + "/aws4_request";
    const QByteArray toSign = "AWS4-HMAC-SHA256\n" + stamp + '\n' + scope + '\n' + sha256Hex(canonical);

    // Each result is the key of the next step and must stay raw bytes; just the final signature is
    // turned into hexadecimal.
    QByteArray key = hmac("AWS4" + _secretKey, day);
    key = hmac(key, _region.toUtf8());
    key = hmac(key, _service.toUtf8());
    key = hmac(key, "aws4_request");
    const QByteArray signature = hmac(key, toSign).toHex();
    return "AWS4-HMAC-SHA256 Credential=" + _accessKey.toUtf8() + '/' + scope
        + ", SignedHeaders=" + signedHeaders + ", Signature=" + signature;
}

QByteArray ObjectStoreSigner::amzDate(const QDateTime &time)
{
    // Conversion to UTC comes first because the quoted Z is plain text in the pattern and converts
    // nothing.
    return time.toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

QByteArray ObjectStoreSigner::sha256Hex(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QByteArray ObjectStoreSigner::encodePath(const QString &path)
{
    // The slash is exempt so that segments stay apart: "/b/a b" becomes "/b/a%20b".
    return path.toUtf8().toPercentEncoding("/");
}
