/*
 * Gives the base feature its fallbacks: script() raises until a subclass overrides it, while
 * equality and hashing share the id, so equal features hash alike although the hash ignores type.
 */
#include "module/write/write_feature.h"

#include "util/app_exception.h"

#include <typeinfo>

QString WriteFeature::script() const
{
    throw AppException(QStringLiteral("不可执行的脚本"));
}

bool WriteFeature::operator==(const WriteFeature &other) const
{
    return typeid(*this) == typeid(other) && id == other.id;
}

size_t qHash(const WriteFeature &feature, size_t seed)
{
    return qHash(feature.id, seed);
}

QString toString(const WriteFeature &feature)
{
    return QStringLiteral("WriteFeature{id: ") + feature.id + QStringLiteral(", name: ") + feature.name
        + QLatin1Char('}');
}
