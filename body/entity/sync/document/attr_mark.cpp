/*
 * Checks attribute values against their mark and wraps them in the value object of the mark's
 * kind. A mark first receives its type, bit and key, which the refusal texts and masks depend on.
 * Validation then goes from emptiness to kind to the added validators and throws at the first
 * failure. Document ids replace that sequence with a check of their own.
 */
#include "entity/sync/document/attr_mark.h"

#include "entity/po/file_value.h"
#include "entity/sync/codec/string_codec.h"
#include "entity/sync/document/document_attr.h"
#include "entity/sync/error/validate_exception.h"
#include "util/app_exception.h"

// The stored type decides, not convertibility, so the text "5" is refused although QVariant could
// convert it.
bool isIntegerValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isEmptyValue(const QVariant &value)
{
    return !value.isValid() || value.typeId() == QMetaType::Nullptr;
}

void AttrMark::configure(int type, int position, const QString &key)
{
    // A mark is shared by pointer, so a second setup would change the bit and key under everyone
    // holding it. The message names the key from the first call.
    if (_configured)
        throw AppException(QStringLiteral("属性\"%1\"已经配置过").arg(_key));
    _configured = true;
    _type = type;
    // Position 3 gives 8. Position 63 gives the sign bit, a negative mask, which is why has()
    // tests for non-zero. Outside 0 to 63 the mask is 0 and has() is false for every change.
    _mask = position >= 0 && position < 64 ? static_cast<qint64>(quint64(1) << position) : 0;
    _key = key;
}

QString AttrMark::nullMessage() const
{
    return QStringLiteral("文档%1的属性\"%2\"不能为Null").arg(_type).arg(_key);
}

QString AttrMark::kindMessage() const
{
    return QStringLiteral("文档%1的属性\"%2\"只能为%3").arg(_type).arg(_key, kindName());
}

void AttrMark::validate(const QVariant &value) const
{
    // Comes before the kind check, which would otherwise report a missing value as one of the
    // wrong kind.
    if (isEmptyValue(value))
        throw ValidateException(nullMessage());
    if (!acceptsKind(value))
        throw ValidateException(kindMessage());
    for (const auto &validate : _validates) {
        if (!validate->isValid(value))
            throw ValidateException(validate->message(_type, _key));
    }
}

std::shared_ptr<DocumentAttr> IntAttrMark::documentAttr(const QVariant &value) const
{
    return std::make_shared<IntDocumentAttr>(shared_from_this(), value);
}

// Sets a codec from the start because stringCodec() dereferences the pointer unchecked.
StringAttrMark::StringAttrMark()
    : _codec(&utf16LeCodec())
{ }

std::shared_ptr<DocumentAttr> StringAttrMark::documentAttr(const QVariant &value) const
{
    return std::make_shared<StringDocumentAttr>(shared_from_this(), value);
}

DocumentIdAttrMark::DocumentIdAttrMark()
{
    setStringCodec(asciiCodec());
    setDefaultValue(QString());
    enableMappingCid();
}

std::shared_ptr<DocumentAttr> DocumentIdAttrMark::documentAttr(const QVariant &value) const
{
    return std::make_shared<DocumentIdDocumentAttr>(shared_from_this(), value);
}

// Does not call the base check, so validators added to such a mark are not run. An id of 0 passes
// and -1 is refused.
void DocumentIdAttrMark::validate(const QVariant &value) const
{
    if (isEmptyValue(value))
        throw ValidateException(nullMessage());
    if (!isIntegerValue(value) || value.toLongLong() < 0)
        throw ValidateException(QStringLiteral("文档%1的属性\"%2\"必须是文档ID").arg(type()).arg(key()));
}

bool FileAttrMark::acceptsKind(const QVariant &value) const
{
    // The exact type is required as well, so a value that merely converts to FileValue is refused.
    return value.canConvert<FileValue>() && value.metaType() == QMetaType::fromType<FileValue>();
}

const StringCodec &stringCodecOf(const AttrMark &mark)
{
    // The cast also matches document id marks, which derive from the text mark, and so yields
    // their ASCII codec.
    if (const auto *text = dynamic_cast<const StringAttrMark *>(&mark))
        return text->stringCodec();
    return utf16LeCodec();
}
