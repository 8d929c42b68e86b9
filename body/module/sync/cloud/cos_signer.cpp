/*
 * Computes an Authorization value by reducing the request to a canonical text, hashing it and
 * signing the hash with a key bound to the validity window. Query and headers pass through the
 * same canonical step, which yields both the signed text and the list of names the store needs to
 * rebuild it.
 */
#include "module/sync/cloud/cos_signer.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

#include <algorithm>

namespace {

// "name=value&…" sorted by name, and the names joined by ";".
QPair<QByteArray, QByteArray> canonical(const CosSigner::Pairs &pairs)
{
    CosSigner::Pairs encoded;
    // Names are lower-cased and encoded before sorting, so the order is that of the bytes that are
    // actually signed.
    for (const auto &[name, value] : pairs)
        encoded.append({CosSigner::encode(name.toLower()), CosSigner::encode(value)});
    std::sort(encoded.begin(), encoded.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QByteArrayList joined;
    QByteArrayList names;
    for (const auto &[name, value] : encoded) {
        joined.append(name + '=' + value);
        names.append(name);
    }
    return {joined.join('&'), names.join(';')};
}

} // namespace

CosSigner::CosSigner(QString secretId, QString secretKey)
    : _secretId(std::move(secretId))
    , _secretKey(secretKey.toUtf8())
{ }

QByteArray CosSigner::encode(const QByteArray &text)
{
    return text.toPercentEncoding(QByteArray(), QByteArray());
}

QByteArray CosSigner::authorization(const QByteArray &method, const QString &path, const Pairs &query,
    const Pairs &headers, qint64 start, qint64 end) const
{
    const QByteArray keyTime = QByteArray::number(start) + ';' + QByteArray::number(end);
    // The hex text of this digest, not its raw bytes, is the key of the second HMAC below.
    const QByteArray signKey
        = QMessageAuthenticationCode::hash(keyTime, _secretKey, QCryptographicHash::Sha1).toHex();
    const auto [parameters, parameterNames] = canonical(query);
    const auto [headerText, headerNames] = canonical(headers);
    // Empty parts keep their line: a GET without a query has an empty third line between the path
    // and the headers.
    const QByteArray httpString
        = method.toLower() + '\n' + path.toUtf8() + '\n' + parameters + '\n' + headerText + '\n';
    const QByteArray toSign = "sha1\n" + keyTime + '\n'
        + QCryptographicHash::hash(httpString, QCryptographicHash::Sha1).toHex() + '\n';
    const QByteArray signature
        = QMessageAuthenticationCode::hash(toSign, signKey, QCryptographicHash::Sha1).toHex();
    return "q-sign-algorithm=sha1&q-ak=" + _secretId.toUtf8() + "&q-sign-time=" + keyTime
        + "&q-key-time=" + keyTime + "&q-header-list=" + headerNames + "&q-url-param-list=" + parameterNames
        + "&q-signature=" + signature;
}
