/*
 * Holds the plain behaviour of an attribute value and the table that rebuilds special ones. A
 * plain value goes into the row as it is and asks for no second pass, while subclasses can
 * override both steps. Special values are rebuilt by looking up their tag in a table that belongs
 * to the calling thread.
 */
#include "entity/sync/document/document_attr.h"

#include "entity/po/file_value.h"

#include <QHash>

DocumentAttr::DocumentAttr(std::shared_ptr<const AttrMark> mark, QVariant value)
    : _mark(std::move(mark))
    , _value(std::move(value))
{ }

bool DocumentAttr::intoMap(ColumnMap &map) const
{
    map.insert(_mark->key(), _value);
    return false;
}

void DocumentAttr::afterIntoMap(const DocumentSpecialClient &, ColumnMap &) const { }

QString DocumentAttr::toString() const
{
    QString text;
    if (!_value.isValid() || _value.isNull())
        text = QStringLiteral("null");
    else if (_value.metaType() == QMetaType::fromType<FileValue>())
        text = _value.value<FileValue>().path;
    else if (_value.typeId() == QMetaType::QString)
        text = _value.toString().left(100);
    else
        text = _value.toString();
    return QStringLiteral("DocumentAttr{mark: ") + _mark->key() + QStringLiteral(", value: ") + text
        + QLatin1Char('}');
}

namespace {

QHash<QString, TaggedAttrMaker> &taggedMakers()
{
    // One table per thread, so no lock is needed, but a maker registered on one thread isn't found
    // from another.
    thread_local QHash<QString, TaggedAttrMaker> makers;
    return makers;
}

} // namespace

void registerTaggedAttr(const QString &tag, TaggedAttrMaker maker)
{
    taggedMakers().insert(tag, std::move(maker));
}

DocumentAttrPtr makeTaggedAttr(const QString &tag, std::shared_ptr<const AttrMark> mark, QVariant value)
{
    const auto found = taggedMakers().constFind(tag);
    if (found == taggedMakers().cend())
        return nullptr;
    return (*found)(std::move(mark), std::move(value));
}
