/*
 * Translates between Qt variants and the CBOR messages exchanged with plug-ins. A call is an array
 * of method name and arguments. A reply is empty for an unknown method, one item for a result, or
 * three items for an error, and both failure forms are thrown as MethodChannelError.
 */
#include "desktop/plugin_host/plugin_method_codec.h"

#include "caretmend_plugin/include/corvane_plugin_message_check.h"
#include "tool/channel/method_channel.h"

#include <QCborArray>
#include <QCborMap>

QByteArray PluginMethodCodec::encodeCall(const QString &method, const QVariant &arguments)
{
    // A method "m" without arguments becomes ["m", null], the bytes 82 61 6D F6.
    return QCborArray {method, toCbor(arguments)}.toCborValue().toCbor();
}

QVariant PluginMethodCodec::decodeReply(const QString &method, const QByteArray &reply)
{
    if (reply.isEmpty())
        throw MethodChannelError(
            QStringLiteral("not_implemented"), QStringLiteral("插件未实现方法 %1").arg(method));
    // The answer is the plug-in's: its size, nesting and integers are checked before it is decoded.
    const auto *bytes = reinterpret_cast<const uint8_t *>(reply.constData());
    const CorvanePluginMessageCheck check = corvane_plugin_check_message(bytes, size_t(reply.size()));
    if (check != CORVANE_PLUGIN_MESSAGE_OK)
        throw MethodChannelError(QStringLiteral("bad_reply"), QStringLiteral("插件的应答无法解析"),
            QString::fromLatin1(corvane_plugin_message_problem(check)));
    QCborParserError error;
    // Runs only after the check above has passed, so oversized or too deeply nested replies do not
    // reach the parser.
    const QCborValue value = QCborValue::fromCbor(reply, &error);
    if (error.error == QCborError::NoError && value.isArray()) {
        const QCborArray items = value.toArray();
        // [7] returns 7, while ["code", "text", null] throws an error with that code and text. Any
        // other shape, such as two items, falls through to bad_reply.
        if (items.size() == 1)
            return items.at(0).toVariant();
        if (items.size() == 3 && items.at(0).isString() && items.at(1).isString())
            throw MethodChannelError(items.at(0).toString(), items.at(1).toString(), items.at(2).toVariant());
    }
    throw MethodChannelError(QStringLiteral("bad_reply"), QStringLiteral("插件的应答无法解析"));
}

QCborValue PluginMethodCodec::toCbor(const QVariant &value)
{
    // Handles absent arguments too, so the call array keeps its two items.
    if (!value.isValid() || value.isNull())
        return QCborValue(nullptr);
    switch (value.metaType().id()) {
    case QMetaType::QVariantMap: {
        QCborMap map;
        const QVariantMap source = value.toMap();
        // Values are converted recursively, so nested containers and nulls follow the same rules
        // as the top level.
        for (auto it = source.cbegin(); it != source.cend(); ++it)
            map.insert(it.key(), toCbor(it.value()));
        return map;
    }
    case QMetaType::QVariantHash: {
        QCborMap map;
        const QVariantHash source = value.toHash();
        for (auto it = source.cbegin(); it != source.cend(); ++it)
            map.insert(it.key(), toCbor(it.value()));
        return map;
    }
    case QMetaType::QVariantList:
    // toList turns a string list into variants, so both list types share this branch.
    case QMetaType::QStringList: {
        QCborArray list;
        for (const QVariant &item : value.toList())
            list.append(toCbor(item));
        return list;
    }
    default:
        return QCborValue::fromVariant(value);
    }
}
