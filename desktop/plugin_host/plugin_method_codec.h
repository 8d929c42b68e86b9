#pragma once

#include <QByteArray>
#include <QCborValue>
#include <QString>
#include <QVariant>

// The host's method encoding on the program's side: calls and answers as CBOR, laid out as
// caretmend_plugin/include/corvane_plugin_host.h describes.
class PluginMethodCodec
{
public:
    static QByteArray encodeCall(const QString &method, const QVariant &arguments);

    // The result of a success answer. Throws MethodChannelError for an error answer (with the
    // plug-in's code, message and details), for the not-implemented answer ("not_implemented") and
    // for bytes that are no answer ("bad_reply").
    static QVariant decodeReply(const QString &method, const QByteArray &reply);

    // A value tree as CBOR; an invalid QVariant becomes null.
    static QCborValue toCbor(const QVariant &value);
};
