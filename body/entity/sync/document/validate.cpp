/*
 * Checks attribute values against a length range or a lower bound and words the refusal. Both work
 * on a converted QVariant, so a value that does not convert counts as empty text or as 0.
 */
#include "entity/sync/document/validate.h"

LengthValidator::LengthValidator(int minLength, std::optional<int> maxLength)
    : _minLength(minLength)
    , _maxLength(maxLength)
{ }

bool LengthValidator::isValid(const QVariant &value) const
{
    const qsizetype length = value.toString().size();
    // Both bounds are inclusive: with [1,3], lengths 1 and 3 pass and 0 and 4 fail.
    return _minLength <= length && (!_maxLength || length <= *_maxLength);
}

QString LengthValidator::message(int type, const QString &key) const
{
    return QStringLiteral("文档%1的属性\"%2\"长度不正确[%3,%4]")
        .arg(type)
        .arg(key)
        .arg(_minLength)
        .arg(_maxLength ? QString::number(*_maxLength) : QStringLiteral("null"));
}

MinValidator::MinValidator(qint64 min)
    : _min(min)
{ }

bool MinValidator::isValid(const QVariant &value) const
{
    return value.toLongLong() >= _min;
}

QString MinValidator::message(int type, const QString &key) const
{
    return QStringLiteral("文档%1的属性\"%2\"不能小于%3").arg(type).arg(key).arg(_min);
}
